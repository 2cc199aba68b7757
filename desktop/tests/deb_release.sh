#!/usr/bin/env bash
# deb_release.sh DIR FORTIFY: checks the .deb that deb_package.sh made in DIR as a distribution
# would: lintian finds nothing at --pedantic, and the packaged program is hardened (PIE, stack
# protector, read-only relocations bound at start-up, and with FORTIFY=yes checked calls) and has
# no run path. FORTIFY=no where the build makes no checked call: under the sanitizers, which
# leave FORTIFY out, and with clang, which Debian 12's glibc fortifies no printf for.
set -uo pipefail
dir=$1 fortify=$2
deb=$dir/package.deb
program=$dir/root/usr/bin/cuberoot-tester
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

# lintian names every tag it finds, info and pedantic ones included; it warns when run as root.
suppress=()
[ "$fortify" = yes ] || suppress=(--suppress-tags hardening-no-fortify-functions)
tags=$(lintian --pedantic --display-info --fail-on none "${suppress[@]}" "$deb" 2>&1 |
    grep -v '^running with root privileges is not recommended!$')
[ -z "$tags" ] || fail "lintian: $tags"

report=$(hardening-check --verbose "$program")
echo "$report"
wants=('Position Independent Executable: yes' 'Stack protected: yes'
    'Read-only relocations: yes' 'Immediate binding: yes')
[ "$fortify" = no ] || wants+=('Fortify Source functions: yes')
for want in "${wants[@]}"; do
    grep -qF "$want" <<<"$report" || fail "hardening-check: not '$want'"
done

! readelf -d "$program" | grep -E '\((RUNPATH|RPATH)\)' || fail "the program has a run path"
exit $failed
