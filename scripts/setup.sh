#!/bin/sh
# Installs what the build and the tests need on Debian, only what is missing.
# Quiet when everything is there.
set -eu

# Wine's Direct3D loads libGL.so.1 (libgl1:i386, which dispatches to Mesa's
# GLX); without it VMR9 gets no device and refuses every connection.
packages="cmake make g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
binutils-mingw-w64-i686 binutils-mingw-w64-x86-64 wine wine64 wine32:i386
xvfb xauth x11-apps netpbm googletest ffmpeg dvbpsi-utils
clang-14 libclang-rt-14-dev llvm-14 procps
libgl1:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386"

missing=""
for p in $packages; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    case "$status" in
        "install ok installed") ;;
        *) missing="$missing $p" ;;
    esac
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        exec sudo -- "$0" "$@"
    fi
    echo "setup: these packages are missing and installing them needs root:$missing" >&2
    exit 1
fi

echo "setup: installing$missing"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq --no-install-recommends $missing >/dev/null
