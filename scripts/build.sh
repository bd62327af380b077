#!/bin/sh
# Configures and builds both Windows trees (32-bit and 64-bit) into build/.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="${LUMARQ_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)"
