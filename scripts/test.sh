#!/bin/sh
# Sets up the machine, builds, and runs every test under Wine in the build's
# own prefix; windows open on a private Xvfb display. Extra arguments go to
# CTest (e.g. -R framework). Leaves no wineserver or Xvfb behind.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="${LUMARQ_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

WINEPREFIX="$build/wineprefix"
export WINEPREFIX
stop_wine() { wineserver -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT

cd "$build"
# The prefix is made first (its first boot waits for its server to end);
# then its server, kept running, and its system processes are started once,
# on the display, before the tests: many Wine programs starting a cold prefix
# at the same moment could leave one of them hanging.
xvfb-run -a -s "-screen 0 1280x1024x24" \
    sh -c 'root=$1; shift
        sh "$root/cmake/wine-run.sh" cmd /c exit >/dev/null 2>&1
        wineserver -w >/dev/null 2>&1
        wineserver -p >/dev/null 2>&1
        sh "$root/cmake/wine-run.sh" cmd /c exit >/dev/null 2>&1
        ctest --output-on-failure --no-label-summary -j"$(nproc)" "$@"; rc=$?
        wineserver -k >/dev/null 2>&1; exit $rc' \
    sh "$root" "$@"
