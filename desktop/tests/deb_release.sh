#!/usr/bin/env bash
# deb_release.sh DIR: checks the .deb that deb_package.sh made in DIR as a distribution would:
# lintian finds nothing at --pedantic, and the packaged program is hardened (PIE, stack
# protector, FORTIFY, read-only relocations bound at start-up) and has no run path.
set -uo pipefail
dir=$1
deb=$dir/package.deb
program=$dir/root/usr/bin/cuberoot-tester
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

# lintian names every tag it finds, info and pedantic ones included; it warns when run as root.
tags=$(lintian --pedantic --display-info --fail-on none "$deb" 2>&1 |
    grep -v '^running with root privileges is not recommended!$')
[ -z "$tags" ] || fail "lintian: $tags"

report=$(hardening-check --verbose "$program")
echo "$report"
for want in 'Position Independent Executable: yes' 'Stack protected: yes' \
    'Fortify Source functions: yes' 'Read-only relocations: yes' 'Immediate binding: yes'; do
    grep -qF "$want" <<<"$report" || fail "hardening-check: not '$want'"
done

! readelf -d "$program" | grep -E '\((RUNPATH|RPATH)\)' || fail "the program has a run path"
exit $failed
