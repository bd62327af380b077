#!/bin/sh
# check-window-tests.sh <tree build dir>
# Tests labelled "window" open windows on the shared display, where they
# would take the focus from each other: each must hold the desktop lock or
# run alone. lumarq_add_test sees to it; this catches tests added by hand.
set -u
tree=$1
offenders=$(find "$tree" -name CTestTestfile.cmake -exec grep -h '^set_tests_properties' {} + |
    grep 'LABELS "[^"]*window' |
    grep -v 'RESOURCE_LOCK "[^"]*desktop' |
    grep -v 'RUN_SERIAL "TRUE"' |
    sed -n 's/^set_tests_properties(\[=\[\([^]]*\)\]=\].*/\1/p')
if [ -n "$offenders" ]; then
    echo "window tests without the desktop lock:"
    echo "$offenders"
    exit 1
fi
echo "window tests: each holds the desktop lock or runs alone"
