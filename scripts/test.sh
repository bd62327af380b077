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
xvfb-run -a -s "-screen 0 1280x1024x24" \
    sh -c 'ctest --output-on-failure --no-label-summary -j"$(nproc)" "$@"; rc=$?; wineserver -k >/dev/null 2>&1; exit $rc' \
    ctest "$@"
