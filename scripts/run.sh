#!/bin/sh
# Sets up the machine, builds, prepares the build's Wine prefix and starts the
# viewer: on your display when there is one, else on a private Xvfb display,
# leaving a screenshot in build/screenshot.png.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="${LUMARQ_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

viewer="$build/i686/app/Lumarq.exe"
if [ ! -f "$viewer" ]; then
    echo "run: the build has no Lumarq.exe yet; nothing to start." >&2
    exit 1
fi
exec "$root/scripts/start-viewer.sh" "$build" "$viewer"
