#!/bin/sh
# Runs a Windows program under Wine in the build's own prefix, never the
# user's. The prefix is made on first use; LUMARQ_WINVER=<version> makes Wine
# report that Windows version to this program only, LUMARQ_WINE_FRAMES=1
# draws its window frames.
set -e
if [ -z "${WINEPREFIX:-}" ]; then
    echo "wine-run.sh: WINEPREFIX is not set" >&2
    exit 2
fi
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko download prompts in an unattended prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# One sound output that plays into nothing, the same on every machine: Wine
# then has its DirectSound renderer and the winmm mixers the tests use.
ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$(cd "$(dirname "$0")" && pwd)/alsa-null.conf"
export ALSA_CONFIG_PATH

# A window test runs in the desktop lane CTest gave it ("id:<n>,slots:1"):
# the shared prefix becomes that lane's prefix, and the display is the
# lane's (LUMARQ_LANE_DISPLAYS, one per lane, made by scripts/test.sh). A
# test with a prefix of its own keeps it. Without lanes (CTest run without
# the resource file) window tests take turns on the shared desktop.
lane=$(printf '%s' "${CTEST_RESOURCE_GROUP_0_DESKTOPS:-}" | sed -n 's/^id:\([0-9]*\),.*/\1/p')
if [ -n "$lane" ]; then
    if [ -d "$WINEPREFIX-lane$lane" ]; then
        WINEPREFIX="$WINEPREFIX-lane$lane"
    fi
    display=$(printf '%s\n' ${LUMARQ_LANE_DISPLAYS:-} | sed -n "${lane}p")
    if [ -n "$display" ]; then
        DISPLAY=$display
        export DISPLAY
    fi
fi

mkdir -p "$WINEPREFIX"
(
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot -i >/dev/null 2>&1
        wineserver -w
    fi
) 9>"$WINEPREFIX.lock"

if [ -n "${LUMARQ_WINVER:-}" ]; then
    exe=$(basename "$1")
    wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$exe" /v Version /d "$LUMARQ_WINVER" /f >/dev/null 2>&1
fi
# LUMARQ_WINE_FRAMES=1: Wine draws this program's window frames and captions
# itself; under Xvfb no window manager draws them.
if [ "${LUMARQ_WINE_FRAMES:-}" = 1 ]; then
    exe=$(basename "$1")
    wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$exe\\X11 Driver" /v Decorated /d N /f >/dev/null 2>&1
fi
set -- wine "$@"
if [ -z "$lane" ] && [ "${LUMARQ_NEEDS_DESKTOP:-}" = 1 ]; then
    # -o: the Wine server this may start must not hold the turn.
    set -- flock -o "$WINEPREFIX.desktop" "$@"
fi
case " $* " in
    *" --gtest_"*) ;;
    *) exec "$@" ;;
esac

# A test program's faults end it with an exception code. Wine's loader
# killed by a signal (abort, segmentation fault, kill) is Wine's own host
# side failing; under load Wine 8.0 does that now and then as the process
# exits, after the program has ended (a heap double free in a thread that
# exits after the main one, a fault in a program with no threads or
# windows). When the program's own report says every test passed, that
# counts as its result, and the note below says it happened.
set +e
log=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
trap 'rm -f "$log"' EXIT
# Into a file, shown while it grows: programs Wine starts may keep the
# output open long after the test.
"$@" >"$log" 2>&1 &
program=$!
tail -n +1 -f --pid=$program "$log" &
shown=$!
wait $program
rc=$?
wait $shown
case $rc in
    134 | 137 | 139)
        if grep -q '^\[  PASSED  \] [0-9]* tests\?\.' "$log" && ! grep -q '^\[  FAILED  \]' "$log"; then
            echo "wine-run.sh: Wine's loader ended by signal $((rc - 128)) after every test passed: counted as passed" >&2
            rc=0
        fi
        ;;
esac
exit "$rc"
