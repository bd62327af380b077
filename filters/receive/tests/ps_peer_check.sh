#!/bin/sh
# Records a transport stream of the simulated broadcast through the receive
# filter's live buffer twice in one process (qvrcv_record_tool, under Wine)
# and checks both program streams with other makers' tools: each must start
# with the pack header, system header and navigation pack of the layout, and
# ffprobe must find the MPEG-2 video and the MPEG audio with durations that
# match the source.
#
#   ps_peer_check.sh <sim_tsdump.exe> <qvrcv_record_tool.exe> <wine-run.sh> <description>
# Exits 77 (skipped) when ffprobe is missing.
set -u

tsdump=$1
tool=$2
wine_run=$3
description=$4
seconds=6
# The first service of the first multiplex of the sample description.
frequency=11778000
video_pid=0x201
audio_pid=0x202

if ! command -v ffprobe >/dev/null 2>&1; then
    echo "ps_peer_check: ffprobe is not installed; skipped"
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qvrcv_peer.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failed=0
check() {  # check <description> <command...>
    what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        failed=$((failed + 1))
        echo "FAIL: $what"
    fi
}

if ! sh "$wine_run" "$tsdump" "Z:$description" "$frequency" "$seconds" source.ts --family satellite \
    --polarisation horizontal </dev/null >/dev/null; then
    echo "FAIL: sim_tsdump"
    exit 1
fi
if ! sh "$wine_run" "$tool" source.ts "$video_pid" "$audio_pid" first.mpg second.mpg </dev/null; then
    echo "FAIL: qvrcv_record_tool"
    exit 1
fi

# Pack header with SCR 0 and mux rate 25200, system header, the start of
# the presentation control packet.
header="000001ba440004000401 0189c3f8 000001bb0012 80c4e105e1ffb9e0e8b8c020bde03abfe002 000001bf03d400"
expected=$(echo "$header" | tr -d ' ')
probe_entry() {  # probe_entry <file> <stream specifier> <entry>
    ffprobe -v error -select_streams "$2" -show_entries "stream=$3" -of default=noprint_wrappers=1:nokey=1 "$1" \
        </dev/null 2>/dev/null | head -n 1
}
source_duration=$(probe_entry source.ts v:0 duration)

for name in first second; do
    file=$name.mpg
    start=$(od -An -tx1 -N45 "$file" | tr -d ' \n')
    check "$name: starts with the header block" test "$start" = "$expected"
    ffprobe -v error -show_streams "$file" </dev/null >/dev/null 2>"$name.errors"
    check "$name: ffprobe reads it without errors" test ! -s "$name.errors"
    check "$name: mpeg2video stream" test "$(probe_entry "$file" v:0 codec_name)" = mpeg2video
    check "$name: mp2 audio stream" test "$(probe_entry "$file" a:0 codec_name)" = mp2
    check "$name: 720x576 picture" test "$(probe_entry "$file" v:0 width)x$(probe_entry "$file" v:0 height)" = 720x576
    for kind in v a; do
        duration=$(probe_entry "$file" $kind:0 duration)
        check "$name: $kind stream lasts as the source ($duration s, source $source_duration s)" \
            awk -v d="$duration" -v s="$source_duration" 'BEGIN { exit !(d != "" && d > s - 1 && d < s + 1) }'
    done
    check "$name: ffmpeg decodes it without errors" \
        sh -c "ffmpeg -nostdin -v error -i '$file' -map 0:v -map 0:a -f null - 2>&1 | grep -q . && exit 1 || exit 0"
done

echo "$failed failed"
[ "$failed" -eq 0 ]
