#!/bin/sh
# start-viewer.sh BUILD VIEWER_EXE
# Installs the viewer and its data files as the program folder inside the
# build's Wine prefix and starts it there: on $DISPLAY when set, else on a
# private Xvfb display, writing a screenshot to BUILD/screenshot.png and then
# closing the viewer.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
viewer=$2
shift 2

WINEPREFIX="$build/wineprefix"
WINEDEBUG="${WINEDEBUG:--all}"
WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

# Make the prefix the way the tests do.
"$root/cmake/wine-run.sh" cmd /c exit 0 >/dev/null 2>&1 || true

program_dir="$WINEPREFIX/drive_c/Program Files (x86)/Nerova/Lumarq"
mkdir -p "$program_dir"
if [ -d "$root/data" ]; then
    cp -R "$root/data/." "$program_dir/"
fi
cp "$viewer" "$program_dir/"

cd "$program_dir"
if [ -n "${DISPLAY:-}" ]; then
    exec wine ./Lumarq.exe "$@"
fi

shot="$build/screenshot.png"
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
    wine ./Lumarq.exe &
    sleep "${LUMARQ_SHOT_DELAY:-10}"
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$1"
    wineserver -k
    wait
' sh "$shot"
echo "run: no display; the viewer ran on Xvfb and its screenshot is $shot"
