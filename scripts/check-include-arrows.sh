#!/bin/sh
# Checks that includes run the way the layers do: the shared contracts
# include only each other, the device layer reaches the viewer only through
# the shared window messages, the filters know neither the device layer nor
# the viewer, and nothing a deliverable links includes the stand-ins.
#
#   check-include-arrows.sh <top of the source tree>
set -u
cd "$1" || exit 2

failed=0

include='^[[:space:]]*#[[:space:]]*include[[:space:]]*"'

# report <what> <lines>: lists the offending lines, if any.
report() {
    if [ -n "$2" ]; then
        echo "$1:"
        echo "$2"
        failed=1
    fi
}

# includes <pattern> <grep options and folders...>: the include lines that
# name a path matching the pattern.
includes() {
    pattern=$1
    shift
    grep -rnE --include='*.h' --include='*.cpp' --include='*.rc' "$include$pattern" "$@"
}

report "shared contracts including other code" "$(includes '' --exclude-dir=tests include/lumarq | grep -v '"lumarq/')"
report "device layer including the viewer" "$(includes 'app/' device)"
report "filters including the device layer or the viewer" "$(includes '(device|app)/' filters)"
report "deliverables including the stand-ins" \
    "$(includes 'sim/' --exclude-dir=tests app device filters framework dshow setup tools)"

[ "$failed" -eq 0 ] && echo "include arrows: all as they should be"
exit "$failed"
