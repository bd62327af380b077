#!/bin/sh
# check-kernel-image.sh OBJDUMP NM IMAGE MODULE...
# Fails unless IMAGE is a PE32+ image of the native subsystem whose entry
# point is DriverEntry, that has no global constructors, and that imports
# from the named modules only (letter case aside).
set -eu
objdump=$1
nm=$2
image=$3
shift 3

headers=$("$objdump" -p "$image")
status=0
fail() {
    echo "$image: $*" >&2
    status=1
}

field() {
    printf '%s\n' "$headers" | awk -v name="$1" '$1 == name { print $2; exit }'
}

[ "$(field Magic)" = "020b" ] || fail "not PE32+ (magic $(field Magic))"
[ "$(field Subsystem)" = "00000001" ] || fail "subsystem $(field Subsystem), not native (1)"

symbols=$("$nm" "$image")
entry=$(printf '%x' $((0x$(field ImageBase) + 0x$(field AddressOfEntryPoint))))
driver_entry=$(printf '%s\n' "$symbols" | awk '$3 == "DriverEntry" { print $1; exit }')
if [ -z "$driver_entry" ]; then
    fail "no DriverEntry symbol"
elif [ "$(printf '%x' $((0x$driver_entry)))" != "$entry" ]; then
    fail "entry point $entry is not DriverEntry ($driver_entry)"
fi

if printf '%s\n' "$symbols" | grep -q '_GLOBAL__sub_I_'; then
    fail "global constructors: $(printf '%s\n' "$symbols" | grep '_GLOBAL__sub_I_' | awk '{ print $3 }' | tr '\n' ' ')"
fi

imports=$(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$imports" ] || fail "imports nothing"
for module in $imports; do
    allowed=no
    for name in "$@"; do
        if [ "$(printf '%s' "$module" | tr 'A-Z' 'a-z')" = "$(printf '%s' "$name" | tr 'A-Z' 'a-z')" ]; then
            allowed=yes
        fi
    done
    [ "$allowed" = yes ] || fail "imports $module"
done
[ "$status" = 0 ] && echo "$image: PE32+, native, entry DriverEntry, imports $(echo $imports)"
exit "$status"
