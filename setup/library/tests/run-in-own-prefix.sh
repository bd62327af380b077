#!/bin/sh
# run-in-own-prefix.sh <wine-run.sh> <prefix> <program> [arguments...]
# Runs a test program in a Wine prefix made fresh for this run (tests that
# install drivers must not touch the shared prefix), and ends that prefix's
# Wine session afterwards, also when the program failed.
set -u
wine_run=$1
prefix=$2
shift 2
WINEPREFIX="$prefix"
export WINEPREFIX
wineserver -k >/dev/null 2>&1
rm -rf "$prefix"
sh "$wine_run" "$@"
rc=$?
wineserver -k >/dev/null 2>&1
exit $rc
