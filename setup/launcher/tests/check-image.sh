#!/bin/sh
# check-image.sh <objdump> <QVSetup6.exe>
# QVSetup6 is a 64-bit (PE32+) program of the GUI subsystem that imports the
# four functions of the driver-setup library by name.
set -u
image=$2
fail() {
    echo "$image: $1"
    exit 1
}
dump=$("$1" -p "$image") || fail "cannot be read"

echo "$dump" | grep -q '^Magic[[:space:]]*020b[[:space:]]*(PE32+)' || fail "not a PE32+ image"
echo "$dump" | grep -q '^Subsystem[[:space:]]*00000002[[:space:]]*(Windows GUI)' || fail "not of the GUI subsystem"

# The names listed under the library's entry of the import table.
imported=$(echo "$dump" | awk '
    /DLL Name:/ { inside = ($3 == "QVDrvSetup64.dll"); next }
    inside && NF == 0 { inside = 0 }
    inside && $1 ~ /^[0-9a-f]+$/ && NF >= 3 { print $3 }' | sort)
expected=$(printf '%s\n' CleanTempDirectory CopyAllDirectory_noprod_ni UpdateDevice_prod_x64 del_sys_inf_pnf_FAST | sort)
if [ "$imported" != "$expected" ]; then
    echo "imported from QVDrvSetup64.dll:"
    echo "$imported"
    fail "does not import the four functions"
fi
echo "$image: PE32+, GUI subsystem, imports the four functions of QVDrvSetup64.dll"
