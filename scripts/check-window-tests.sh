#!/bin/sh
# check-window-tests.sh <tree build dir>
# Tests labelled "window" open windows, where parallel tests would take the
# focus from each other: each must take a desktop lane of its own.
# lumarq_add_test sees to it; this catches tests added by hand in a folder
# that does not call lumarq_window_tests_take_lanes().
set -u
tree=$1
offenders=$(find "$tree" -name CTestTestfile.cmake -exec grep -h '^set_tests_properties' {} + |
    grep 'LABELS "[^"]*window' |
    grep -v 'RESOURCE_GROUPS "desktops:1"' |
    sed -n 's/^set_tests_properties(\[=\[\([^]]*\)\]=\].*/\1/p')
if [ -n "$offenders" ]; then
    echo "window tests without a desktop lane:"
    echo "$offenders"
    exit 1
fi
echo "window tests: each takes a desktop lane"
