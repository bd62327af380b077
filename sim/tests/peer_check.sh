#!/bin/sh
# Dumps every multiplex of a broadcast description with sim_tsdump (under
# Wine) and checks the files with tools of other makers: ffprobe must list
# each described program with its PMT PID, PCR PID, service name and streams
# of the right codecs; dvbinfo must decode the same PAT, PMT and SDT entries;
# ffmpeg must decode the pictures in their colours, the audio without
# errors, and the teletext page naming the service.
#
#   peer_check.sh <sim_tsdump.exe> <wine-run.sh> <description>
# Exits 77 (skipped) when ffprobe, ffmpeg or dvbinfo is missing.
set -u

tsdump=$1
wine_run=$2
description=$3
seconds=3

for tool in ffprobe ffmpeg dvbinfo; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "peer_check: $tool is not installed; skipped"
        exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/sim_peer.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

passed=0
failed=0
check() {  # check <description> <command...>
    what=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $what"
    fi
}

if ! sh "$wine_run" "$tsdump" --list "Z:$description" </dev/null | tr -d '\r' >muxes.txt; then
    echo "FAIL: sim_tsdump --list"
    exit 1
fi
if [ ! -s muxes.txt ]; then
    echo "FAIL: the description lists no mux"
    exit 1
fi

# A stream of ffprobe's flat output, for one program: the index of the
# program with this id, then its keys.
program_index() {  # program_index <probe file> <service id>
    sed -n "s/^programs\.program\.\([0-9]*\)\.program_id=$2\$/\1/p" "$1"
}
probe_value() {  # probe_value <probe file> <program index> <key>
    sed -n "s/^programs\.program\.$2\.$3=//p" "$1" | tr -d '"'
}
probe_has_stream() {  # probe_has_stream <probe file> <program index> <pid> <codec>
    hex=$(printf '0x%x' "$3")
    for stream in $(sed -n "s/^programs\.program\.$2\.streams\.stream\.\([0-9]*\)\.id=\"$hex\"\$/\1/p" "$1"); do
        codec=$(probe_value "$1" "$2" "streams.stream.$stream.codec_name")
        [ "$codec" = "$4" ] && return 0
    done
    return 1
}
# dvbinfo's text for one table, from the line that ends with the given text
# to the next empty line.
dvbinfo_block() {  # dvbinfo_block <dvbinfo file> <end of first line>
    awk -v start="$2" '!on && length($0) >= length(start) && substr($0, length($0) - length(start) + 1) == start {
        on = 1
    }
    on { print }
    on && /^$/ { exit }' "$1"
}
same() { [ "$1" = "$2" ]; }
contains() { grep -a -q -F -- "$2" "$1"; }
matches() { grep -a -q -E -- "$2" "$1"; }

while read -r family frequency polarisation _rest; do
    name="${family}_${frequency}"
    options="--family $family"
    [ "$family" = satellite ] && options="$options --polarisation $polarisation"
    # shellcheck disable=SC2086
    if ! sh "$wine_run" "$tsdump" "Z:$description" "$frequency" "$seconds" "$name.ts" $options \
        --manifest "$name.txt" </dev/null >/dev/null; then
        echo "FAIL: sim_tsdump $family $frequency"
        failed=$((failed + 1))
        continue
    fi
    tr -d '\r' <"$name.txt" >"$name.manifest"
    ffprobe -v error -show_programs -of flat "$name.ts" </dev/null >"$name.probe" 2>&1
    dvbinfo -f "$name.ts" </dev/null 2>&1 | grep -a -v '^DEBUG: dvbinfo: [0-9]* packet' >"$name.dvbinfo"
    dvbinfo_block "$name.dvbinfo" "SDT: Session Descriptor Table" >"$name.sdt"
    dvbinfo_block "$name.dvbinfo" "PAT: Program Association Table" >"$name.pat"

    services=$(grep -c '^service ' "$name.manifest")
    programs=$(grep -c '^programs\.program\.[0-9]*\.program_id=' "$name.probe")
    check "$name: ffprobe finds $services programs (found $programs)" same "$programs" "$services"
    check "$name: ffmpeg decodes video and audio without errors" \
        sh -c "ffmpeg -nostdin -v error -t $((seconds - 1)) -i '$name.ts' -map 0:v? -map 0:a? -f null - 2>&1 | grep -q . && exit 1 || exit 0"

    while read -r kind id a b c d e f; do
        case $kind in
        service)
            pmt=$a pcr=$b
            service_name=$e
            [ -n "$f" ] && service_name="$e $f"
            index=$(program_index "$name.probe" "$id")
            check "$name: ffprobe program $id" test -n "$index"
            [ -n "$index" ] || continue
            check "$name: ffprobe PMT PID of $id" same "$(probe_value "$name.probe" "$index" pmt_pid)" "$pmt"
            check "$name: ffprobe PCR PID of $id" same "$(probe_value "$name.probe" "$index" pcr_pid)" "$pcr"
            check "$name: ffprobe name of $id" same "$(probe_value "$name.probe" "$index" tags.service_name)" \
                "$service_name"
            pmt_line=$(printf '%d @ pid: 0x%x (%d)' "$id" "$pmt" "$pmt")
            check "$name: dvbinfo PAT entry $id" contains "$name.pat" "$pmt_line"
            dvbinfo_block "$name.dvbinfo" "Program number : $id" >"$name.pmt"
            check "$name: dvbinfo PCR PID of $id" contains "$name.pmt" "$(printf 'PCR_PID        : 0x%x (%d)' "$pcr" "$pcr")"
            check "$name: dvbinfo SDT entry $id" matches "$name.sdt" "$(printf 'Service id   : 0x0*%x ' "$id")"
            check "$name: dvbinfo SDT name of $id" contains "$name.sdt" "$service_name"
            ;;
        stream)
            pid=$a
            index=$(program_index "$name.probe" "$id")
            case $b in
            video) codec=mpeg2video ;;
            audio) codec=mp2 ;;
            teletext) codec=dvb_teletext ;;
            subtitle) codec=dvb_subtitle ;;
            esac
            check "$name: ffprobe $b PID $pid of $id" probe_has_stream "$name.probe" "$index" "$pid" "$codec"
            check "$name: dvbinfo $b PID $pid of $id" contains "$name.pmt" "$(printf '@ pid 0x%x (%d)' "$pid" "$pid")"
            if [ "$b" = teletext ]; then
                ffmpeg -nostdin -v error -txt_format text -i "$name.ts" -map "0:i:$pid" -t 1 -f srt - \
                    >"$name.teletext" 2>&1
                service=$(sed -n "s/^service $id [0-9]* [0-9]* [a-z]* [01] //p" "$name.manifest")
                check "$name: teletext page of $id names the service" contains "$name.teletext" "$service"
            fi
            ;;
        picture)
            width=$a height=$b
            ffmpeg -nostdin -v error -i "$name.ts" -map "0:p:$id:v" -frames:v 1 -f rawvideo -pix_fmt yuv420p - \
                >"$name.yuv" 2>/dev/null
            luma=$(od -An -tu1 -j 0 -N1 "$name.yuv" | tr -d ' ')
            cb=$(od -An -tu1 -j $((width * height)) -N1 "$name.yuv" | tr -d ' ')
            cr=$(od -An -tu1 -j $((width * height * 5 / 4)) -N1 "$name.yuv" | tr -d ' ')
            check "$name: picture of $id is Y $c Cb $d Cr $e (got $luma $cb $cr)" same "$luma $cb $cr" "$c $d $e"
            check "$name: picture of $id is ${width}x$height" \
                same "$(stat -c %s "$name.yuv")" "$((width * height * 3 / 2))"
            ;;
        esac
    done <"$name.manifest"
    rm -f "$name.ts" "$name.yuv"
done <muxes.txt

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
