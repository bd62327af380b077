#!/bin/sh
# check-self-contained.sh NM LIBRARY: fails when the static library refers to
# a symbol that none of its own objects defines.
set -eu
nm=$1
library=$2
defined=$("$nm" --defined-only "$library" | awk 'NF == 3 { print $3 }' | sort -u)
missing=$("$nm" -u "$library" | awk 'NF == 2 { print $2 }' | sort -u | while read -r symbol; do
    printf '%s\n' "$defined" | grep -qxF "$symbol" || printf '%s\n' "$symbol"
done)
if [ -n "$missing" ]; then
    echo "$library needs symbols from outside:"
    echo "$missing"
    exit 1
fi
echo "$library is self-contained"
