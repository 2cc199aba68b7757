#!/usr/bin/env bash
# Fails on a test of the build whose name breaks the rule Area.Behaviour[.Variant], each part
# CamelCase in letters and digits, so that `ctest -R '^NAME$'` picks it alone; or on a name
# given twice. The build's tests are listed from a folder of their own, so that this listing
# does not overwrite the log of the ctest that runs it.
#   tests/test_names.sh CTEST BUILD_DIR
set -euo pipefail
[ $# -eq 2 ] || {
    echo "usage: $0 CTEST BUILD_DIR" >&2
    exit 2
}
ctest=$1
build=$(cd "$2" && pwd)
dir=$(mktemp -d "${TMPDIR:-/tmp}/test-names.XXXXXX")
trap 'rm -rf "$dir"' EXIT
printf 'subdirs([==[%s]==])\n' "$build" >"$dir/CTestTestfile.cmake"
names=$("$ctest" --test-dir "$dir" -N | sed -n 's/^ *Test *#[0-9]*: //p')
count=$(grep -c . <<<"$names" || true)
[ "$count" -gt 0 ] || { echo "FAIL: ctest lists no tests in $build" >&2; exit 1; }
status=0
if bad=$(grep -Ev '^[A-Z][A-Za-z0-9]*(\.[A-Z][A-Za-z0-9]*){1,2}$' <<<"$names"); then
    echo "FAIL: names not of the form Area.Behaviour[.Variant], in letters and digits:" >&2
    sed 's/^/  /' <<<"$bad" >&2
    status=1
fi
if twice=$(sort <<<"$names" | uniq -d | grep .); then
    echo "FAIL: names given twice:" >&2
    sed 's/^/  /' <<<"$twice" >&2
    status=1
fi
[ "$status" -ne 0 ] || echo "PASS: $count names by the rule"
exit "$status"
