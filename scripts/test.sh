#!/bin/sh
# Sets up the machine, builds, and runs every test under Wine in the build's
# own prefix; windows open on private Xvfb displays. Extra arguments go to
# CTest (e.g. -R framework). Leaves no wineserver or Xvfb behind.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="${LUMARQ_BUILD_DIR:-$root/build}"
# Window tests run one at a time in each desktop lane: a Wine prefix and an
# X display of its own (see lumarq_window_tests_take_lanes).
lanes="${LUMARQ_DESKTOP_LANES:-3}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

WINEPREFIX="$build/wineprefix"
export WINEPREFIX
stop_wine() {
    for prefix in "$WINEPREFIX" "$WINEPREFIX"-lane*; do
        if [ -d "$prefix" ]; then
            WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
        fi
    done
}
trap stop_wine EXIT

cd "$build"
# Each prefix is made first (its first boot waits for its server to end);
# then its server, kept running, and its system processes are started once,
# on its display, before the tests: many Wine programs starting a cold prefix
# at the same moment could leave one of them hanging.
# The displays have no MIT-SHM: with it, Mesa's software GL syncs with the
# X server from wined3d's present thread, and an X error it reads there for
# Wine's window thread (which holds the display while it checks its own
# request) deadlocks the two in libX11. Without it the present writes plain
# images, and those hangs were not seen again.
xvfb="-screen 0 1280x1024x24 -extension MIT-SHM"
xvfb-run -a -s "$xvfb" \
    sh -c 'root=$1; lanes=$2; xvfb=$3; shift 3
        boot() {
            sh "$root/cmake/wine-run.sh" cmd /c exit >/dev/null 2>&1
            wineserver -w >/dev/null 2>&1
            wineserver -p >/dev/null 2>&1
            sh "$root/cmake/wine-run.sh" cmd /c exit >/dev/null 2>&1
        }
        servers=""
        trap "kill \$servers 2>/dev/null" EXIT
        displays=""
        spec="{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"desktops\": ["
        lane=1
        while [ "$lane" -le "$lanes" ]; do
            rm -f "lane$lane.display"
            Xvfb -displayfd 3 $xvfb -nolisten tcp 3>"lane$lane.display" >/dev/null 2>&1 &
            servers="$servers $!"
            while [ ! -s "lane$lane.display" ]; do sleep 0.1; done
            displays="$displays :$(cat "lane$lane.display")"
            [ "$lane" -gt 1 ] && spec="$spec, "
            spec="$spec{\"id\": \"$lane\", \"slots\": 1}"
            lane=$((lane + 1))
        done
        printf "%s]}]}\n" "$spec" > desktop-lanes.json
        boot &
        boots=$!
        lane=1
        for display in $displays; do
            mkdir -p "$WINEPREFIX-lane$lane"
            (WINEPREFIX="$WINEPREFIX-lane$lane" DISPLAY=$display boot) &
            boots="$boots $!"
            lane=$((lane + 1))
        done
        wait $boots
        LUMARQ_LANE_DISPLAYS="$displays"
        export LUMARQ_LANE_DISPLAYS
        # A test that times out runs once more, in case Wine or the X
        # libraries hang it in a way the displays above do not avoid. A
        # failure never runs again.
        ctest --output-on-failure --no-label-summary -j"$(nproc)" --resource-spec-file desktop-lanes.json \
            --repeat after-timeout:2 "$@"
        rc=$?
        for prefix in "$WINEPREFIX" "$WINEPREFIX"-lane*; do
            [ -d "$prefix" ] && WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1
        done
        exit $rc' \
    sh "$root" "$lanes" "$xvfb" "$@"
