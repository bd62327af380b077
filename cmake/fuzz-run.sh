#!/bin/sh
# One bounded run of a libFuzzer target: fuzz-run.sh FUZZER WORK SECONDS SEEDS...
# Starts from a fresh corpus in WORK/corpus, reads the seed folders that
# exist, and keeps any crash input in WORK-crashes/ (named in the output).
# Fails when the fuzzer found a crash, a leak, undefined behaviour or a hang.
set -eu
fuzzer=$1
work=$2
seconds=$3
shift 3

# Inputs that are files are written to memory where the machine has a place.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    TMPDIR=/dev/shm
    export TMPDIR
fi

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work-crashes"
seeds=""
for folder in "$@"; do
    [ -d "$folder" ] && seeds="$seeds $folder"
done
# shellcheck disable=SC2086
exec "$fuzzer" -max_total_time="$seconds" -timeout=60 -print_final_stats=1 \
    -artifact_prefix="$work-crashes/" "$work/corpus" $seeds
