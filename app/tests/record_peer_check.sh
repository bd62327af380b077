#!/bin/sh
# Records Terra One through the frame on the simulated receivers
# (app_main_frame_record_sim_tests, under Wine) into a folder of its own and
# checks the finished recordings with another maker's tool: ffprobe must
# read each as an MPEG program stream with MPEG-2 video and MPEG audio.
#
#   record_peer_check.sh <app_main_frame_record_sim_tests.exe> <wine-run.sh>
# Without ffprobe only the recording tests run.
set -u

tests=$1
wine_run=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/lumarq_record_peer.XXXXXX")
trap 'rm -rf "$work"' EXIT

if ! LUMARQ_RECORD_FOLDER="Z:$(echo "$work" | tr / '\\')" sh "$wine_run" "$tests" --gtest_color=no </dev/null; then
    echo "FAIL: the recording tests"
    exit 1
fi
if ! command -v ffprobe >/dev/null 2>&1; then
    echo "record_peer_check: ffprobe is not installed; the recordings were not read"
    exit 0
fi

failed=0
found=0
for file in "$work"/*.mpg; do
    [ -f "$file" ] || continue
    found=$((found + 1))
    name=$(basename "$file")
    format=$(ffprobe -v error -show_entries format=format_name -of default=noprint_wrappers=1:nokey=1 "$file" </dev/null)
    codecs=$(ffprobe -v error -show_entries stream=codec_name -of default=noprint_wrappers=1:nokey=1 "$file" </dev/null |
        sort | tr '\n' ' ')
    if [ "$format" = "mpeg" ] && [ "$codecs" = "mp2 mpeg2video " ]; then
        echo "ok: $name: $format, $codecs"
    else
        echo "FAIL: $name: format '$format', streams '$codecs'"
        failed=$((failed + 1))
    fi
done
case "$(ls "$work")" in
    *".tmp"*) echo "FAIL: a temporary file was left"; failed=$((failed + 1)) ;;
esac
if [ "$found" -ne 5 ]; then
    echo "FAIL: $found recordings instead of 5"
    failed=$((failed + 1))
fi
[ "$failed" -eq 0 ]
