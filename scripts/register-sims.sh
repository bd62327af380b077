#!/bin/sh
# register-sims.sh TREE
# Registers the stand-ins of a built 32-bit tree (e.g. build/i686) in the Wine
# prefix named by WINEPREFIX, with Wine's regsvr32.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
tree=$(cd "$1" && pwd)

for dll in sim/receivers/simreceivers.dll sim/sourcefilters/simfilters.dll; do
    if [ ! -f "$tree/$dll" ]; then
        echo "register-sims: $tree/$dll is not built" >&2
        exit 1
    fi
    if ! "$root/cmake/wine-run.sh" regsvr32 /s "Z:$tree/$dll" </dev/null; then
        echo "register-sims: registering $dll failed" >&2
        exit 1
    fi
done
