#!/bin/sh
# own-prefix-check.sh TREE RUN_TESTS
# Runs Satprobe.exe's checks that need receivers other than the shared test
# prefix's, in a prefix of their own: first with no receivers registered at
# all, then with the stand-ins registered for two satellite tuners.
set -eu
root=$(cd "$(dirname "$0")/../../.." && pwd)
tree=$(cd "$1" && pwd)
tests=$2

WINEPREFIX="$tree/satprobe-prefix"
export WINEPREFIX
stop_wine() { wineserver -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT
stop_wine
rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"

"$root/cmake/wine-run.sh" "$tests" --gtest_color=no --gtest_filter=SatprobeRun.WithoutTuners

"$root/cmake/wine-run.sh" reg add 'HKLM\Software\LumarqSim' /v SatelliteTuners /t REG_DWORD /d 2 /f >/dev/null
for dll in sim/receivers/simreceivers.dll; do
    "$root/cmake/wine-run.sh" regsvr32 /s "Z:$tree/$dll" </dev/null
done
"$root/cmake/wine-run.sh" "$tests" --gtest_color=no --gtest_filter=SatprobeRun.WithTwoSatelliteTuners
