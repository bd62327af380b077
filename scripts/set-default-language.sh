#!/bin/sh
# set-default-language.sh [KEY]
# What an installer does for the viewer's language: a "Language" setting that
# is missing or empty becomes "English"; one already chosen stays. KEY is the
# settings key under HKEY_LOCAL_MACHINE as the 32-bit viewer sees it (by
# default the viewer's own). Works in $WINEPREFIX.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
key="HKLM\\${1:-Software\\Nerova\\Solvane}"
current=$("$root/cmake/wine-run.sh" reg query "$key" /v Language /reg:32 2>/dev/null | tr -d '\r' |
    sed -n 's/^[[:space:]]*Language[[:space:]]*REG_SZ[[:space:]]*//p')
if [ -z "$current" ]; then
    "$root/cmake/wine-run.sh" reg add "$key" /v Language /t REG_SZ /d English /f /reg:32 >/dev/null
fi
