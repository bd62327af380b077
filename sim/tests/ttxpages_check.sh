#!/bin/sh
# Runs sim_ttxpages (under Wine) on the first satellite mux of a description
# and checks the page files it writes: pages 100, 101 in three sub-pages and
# 150, each of 1012 bytes, and nothing else.
#
#   ttxpages_check.sh <sim_ttxpages.exe> <wine-run.sh> <description>
set -u

tool=$1
wine_run=$2
description=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/sim_ttx.XXXXXX")
trap 'rm -rf "$work"' EXIT

if ! sh "$wine_run" "$tool" "Z:$description" 11778000 2 "Z:$work" --family satellite </dev/null; then
    echo "FAIL: sim_ttxpages"
    exit 1
fi
found=$(cd "$work" && ls | sort | tr '\n' ' ')
expected="100_00.dat 101_01.dat 101_02.dat 101_03.dat 150_00.dat "
if [ "$found" != "$expected" ]; then
    echo "FAIL: files '$found', expected '$expected'"
    exit 1
fi
for file in "$work"/*.dat; do
    size=$(stat -c %s "$file")
    if [ "$size" -ne 1012 ]; then
        echo "FAIL: $file has $size bytes"
        exit 1
    fi
done
echo "sim_ttxpages: $found"
