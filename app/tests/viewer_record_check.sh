#!/bin/sh
# Runs the viewer's scheduled recording (ViewerRecordTest of
# app_viewer_start_tests, under Wine) into a folder of its own and checks
# the recording with another maker's tool: ffprobe must read one MPEG
# program stream of one MPEG-2 video and one MPEG audio stream, 15 to 21 s
# long (the task's 20 s, less the start of the play), and the length in
# "Record.rcd" must be within a second of what ffprobe reads. The catalogue
# keeps whole seconds of one stream's time stamps, truncated, where ffprobe
# counts from the earlier stream's start to the end of the last frame: so
# the two are compared in whole seconds.
#
#   viewer_record_check.sh <app_viewer_start_tests.exe> <wine-run.sh>
set -u

tests=$1
wine_run=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/lumarq_viewer_record.XXXXXX")
trap 'rm -rf "$work"' EXIT

if ! LUMARQ_RECORD_FOLDER="Z:$(echo "$work" | tr / '\\')" sh "$wine_run" "$tests" --gtest_color=no \
    --gtest_filter='ViewerRecordTest.*' </dev/null; then
    echo "FAIL: the viewer's recording test"
    exit 1
fi
if ! command -v ffprobe >/dev/null 2>&1; then
    echo "FAIL: ffprobe is not installed (scripts/setup.sh installs ffmpeg)"
    exit 1
fi

set -- "$work"/*.mpg
if [ "$#" -ne 1 ] || [ ! -f "$1" ]; then
    echo "FAIL: not one recording: $(ls "$work")"
    exit 1
fi
file=$1
name=$(basename "$file")
probe() {
    ffprobe -v error -show_entries "$1" -of default=noprint_wrappers=1:nokey=1 "$file" </dev/null
}
format=$(probe format=format_name)
codecs=$(probe stream=codec_name | sort | tr '\n' ' ')
duration=$(probe format=duration)
catalogued=$(tr -d '\r' <"$work/Record.rcd" | sed -n 's/^FileLength=//p')
path=$(tr -d '\r' <"$work/Record.rcd" | sed -n 's/^FilePath=//p')

failed=0
if [ "$format" != "mpeg" ] || [ "$codecs" != "mp2 mpeg2video " ]; then
    echo "FAIL: $name: format '$format', streams '$codecs'"
    failed=1
fi
if ! awk -v d="$duration" 'BEGIN { exit !(d + 0 >= 15 && d + 0 <= 21) }'; then
    echo "FAIL: $name lasts '$duration' s, not 15 to 21 s"
    failed=1
fi
case "$path" in
    *"\\$name") ;;
    *) echo "FAIL: Record.rcd holds '$path', not $name"; failed=1 ;;
esac
if ! awk -v d="$duration" -v l="$catalogued" 'BEGIN { t = int(d); exit !(l != "" && l <= t && t - l <= 1) }'; then
    echo "FAIL: Record.rcd gives $name '$catalogued' s, ffprobe $duration s"
    failed=1
fi
[ "$failed" -eq 0 ] && echo "ok: $name: $format, $codecs$duration s, catalogued as $catalogued s"
[ "$failed" -eq 0 ]
