#!/bin/sh
# default_language_check.sh ROOT
# The installation's language step on a key of this test's own: a missing or
# empty "Language" becomes "English", a chosen one stays.
set -u
root=$1
key="Software\\LumarqTests\\default_language_$$"
run() { "$root/cmake/wine-run.sh" "$@"; }
language() {
    run reg query "HKLM\\$key" /v Language /reg:32 2>/dev/null | tr -d '\r' |
        sed -n 's/^[[:space:]]*Language[[:space:]]*REG_SZ[[:space:]]*//p'
}
failed=0
check() {
    sh "$root/scripts/set-default-language.sh" "$key" || { echo "FAIL $1: the step failed"; failed=1; return; }
    got=$(language)
    if [ "$got" = "$2" ]; then
        echo "ok   $1: $got"
    else
        echo "FAIL $1: \"$got\", expected \"$2\""
        failed=1
    fi
}

check "missing" English
run reg add "HKLM\\$key" /v Language /t REG_SZ /d "" /f /reg:32 >/dev/null
check "empty" English
run reg add "HKLM\\$key" /v Language /t REG_SZ /d Deutsch /f /reg:32 >/dev/null
check "chosen" Deutsch
run reg delete "HKLM\\$key" /f /reg:32 >/dev/null 2>&1
exit $failed
