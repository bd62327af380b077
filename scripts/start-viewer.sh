#!/bin/sh
# start-viewer.sh BUILD VIEWER_EXE
# Installs the viewer and its data files as the program folder inside the
# build's Wine prefix and starts it there: on $DISPLAY when set, else on a
# private Xvfb display, writing a screenshot to BUILD/screenshot.png, then
# closing the viewer and ending the Wine session it started (no wineserver
# of its own stays behind). A prefix that cannot be made ends the run with an error.
# The program folder is the viewer's current directory,
# which is where its settings point until the installation stores a folder.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
viewer=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shift 2

# Without a display the whole run moves onto a private Xvfb display: Wine
# binds a prefix's desktop to the display of the first program it starts.
# The root is white, so that the frame shows even before it draws anything;
# no MIT-SHM, as for the tests (scripts/test.sh says why).
shot="$build/screenshot.png"
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24 -wr -extension MIT-SHM" \
        env LUMARQ_SCREENSHOT="$shot" sh "$0" "$build" "$viewer" "$@"
    echo "run: no display; the viewer ran on Xvfb and its screenshot is $shot"
    exit 0
fi

WINEPREFIX="$build/wineprefix"
WINEDEBUG="${WINEDEBUG:--all}"
WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

# Without a sound card Wine has no audio output, and the viewer would refuse
# to play for want of sound: the default output becomes ALSA's null device.
if ! grep -q '^ *[0-9]' /proc/asound/cards 2>/dev/null; then
    ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$root/cmake/alsa-null.conf"
    export ALSA_CONFIG_PATH
fi

# Whether a Wine session of this prefix is running already (tests of the
# same build, say): its wineserver carries the prefix in its environment.
prefix_session_running() {
    for pid in $(pgrep '^wineserver' 2>/dev/null); do
        if tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
            return 0
        fi
    done
    return 1
}

# On the private display the prefix's desktop dies with the display, so a
# Wine session this run starts ends with it. A session that was running
# before belongs to others and is left alone.
if [ -n "${LUMARQ_SCREENSHOT:-}" ] && ! prefix_session_running; then
    trap 'wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1 || true' EXIT
fi

# Make the prefix the way the tests do.
if ! failure=$("$root/cmake/wine-run.sh" cmd /c exit 0 2>&1 >/dev/null); then
    echo "run: the Wine prefix $WINEPREFIX cannot be made" >&2
    [ -z "$failure" ] || printf '%s\n' "$failure" >&2
    exit 1
fi
"$root/scripts/register-sims.sh" "$build/i686"

program_dir="$WINEPREFIX/drive_c/Program Files (x86)/Nerova/Lumarq"
mkdir -p "$program_dir"
if [ -d "$root/data" ]; then
    for item in "$root/data"/*; do
        case "$(basename "$item")" in
            # Text sources of files the build makes; the made files follow.
            icons|skins|stores|tools|tests|CMakeLists.txt) ;;
            *) cp -R "$item" "$program_dir/" ;;
        esac
    done
fi
"$root/scripts/set-default-language.sh"
# The skins the build made from data/skins/.
rm -rf "$program_dir/Skins"
cp -R "$build/i686/data/Skins" "$program_dir/Skins"
# The transponder stores the build made from data/stores/.
cp "$build/i686/data/stores/"* "$program_dir/"
cp "$viewer" "$program_dir/"
# The maker's I-frame decoder stands beside the viewer.
cp "$build/i686/sim/qvdec/qvDec.dll" "$program_dir/"

cd "$program_dir"
if [ -z "${LUMARQ_SCREENSHOT:-}" ]; then
    exec wine ./Lumarq.exe "$@"
fi

# The viewer is closed as a user would close it (taskkill without /f posts
# WM_CLOSE), so that it saves its settings; only when it does not end is its
# own process ended. Other programs in the prefix are left alone.
wine ./Lumarq.exe "$@" &
pid=$!
sleep "${LUMARQ_SHOT_DELAY:-10}"
xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$LUMARQ_SCREENSHOT"
wine taskkill /im Lumarq.exe >/dev/null 2>&1 || true
waited=0
while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 30 ]; do
    sleep 1
    waited=$((waited + 1))
done
if kill -0 "$pid" 2>/dev/null; then
    echo "run: the viewer did not close; ending it" >&2
    kill "$pid"
fi
wait "$pid"
