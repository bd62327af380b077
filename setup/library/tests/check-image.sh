#!/bin/sh
# check-image.sh <objdump> <Setup.dll>
# Setup.dll is a 32-bit (PE32) library exporting exactly the five functions
# at ordinals 1 to 5, by their undecorated names.
set -u
image=$2
fail() {
    echo "$image: $1"
    exit 1
}
dump=$("$1" -p "$image") || fail "cannot be read"

echo "$dump" | grep -q '^Magic[[:space:]]*010b[[:space:]]*(PE32)' || fail "not a PE32 image"

# The export address table: "[ordinal] +base[...] address Export RVA" lines
# differ between objdump versions; the name table gives "[index] name" with
# the index counted from the ordinal base.
base=$(echo "$dump" | sed -n 's/^Ordinal Base[[:space:]]*//p')
[ -n "$base" ] || fail "has no export table"
exports=$(echo "$dump" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *\([0-9]*\)\] \(.*\)$/\1 \2/p' |
    while read -r index name; do echo "$((index + base)) $name"; done)
expected=$(printf '%s\n' "1 CheckDriver" "2 DeleteDTV" "3 GetBmpRGB" "4 RemoveInfFile" "5 SetupFindFailed")
if [ "$exports" != "$expected" ]; then
    echo "exports (ordinal name):"
    echo "$exports"
    fail "does not export the five functions by ordinal"
fi
echo "$image: PE32, exports 1 CheckDriver, 2 DeleteDTV, 3 GetBmpRGB, 4 RemoveInfFile, 5 SetupFindFailed"
