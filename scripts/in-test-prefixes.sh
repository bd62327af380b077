#!/bin/sh
# in-test-prefixes.sh COMMAND [ARGUMENTS...]
# Runs COMMAND in the shared test prefix (WINEPREFIX), then in the prefix of
# each desktop lane beside it (WINEPREFIX-lane<n>) on that lane's display
# (see scripts/test.sh): what the tests find registered is registered in
# every lane.
set -eu
shared=$WINEPREFIX
"$@"
lane=1
for display in ${LUMARQ_LANE_DISPLAYS:-}; do
    if [ -d "$shared-lane$lane" ]; then
        WINEPREFIX="$shared-lane$lane" DISPLAY="$display" "$@"
    fi
    lane=$((lane + 1))
done
