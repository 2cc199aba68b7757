#!/usr/bin/env bash
# deb_package.sh CPACK_CONFIG DIR ID SIZE...: makes the .deb in an emptied DIR as DIR/package.deb,
# checks that it depends on the Qt widget library, the X platform plugin, the fonts (DejaVu and
# Liberation) and Qt's SVG icon engine (qt6-svg-plugins, or libqt6svg6 where that still holds it),
# that it recommends the Wayland platform plugin, and that apt can install it here,
# and unpacks it into DIR/root for check_tree.sh and the start-up test.
set -uo pipefail
config=$1 dir=$2
shift 2
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

rm -rf "$dir"
mkdir -p "$dir"
"${CPACK:-cpack}" -G DEB -B "$dir" --config "$config" >"$dir/cpack.log" 2>&1 ||
    { cat "$dir/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
debs=("$dir"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] ||
    { echo "FAIL: cpack made ${debs[*]}, expected one .deb" >&2; exit 1; }
deb=$dir/package.deb
mv "${debs[0]}" "$deb"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for pkg in 'libqt6widgets6(t64)?' qt6-qpa-plugins fonts-dejavu-core fonts-liberation \
    'qt6-svg-plugins \| libqt6svg6 \(<< 6\.7\.2-5~\)'; do
    grep -Eq "(^|, )$pkg( |,|$)" <<<"$depends" || fail "Depends lacks $pkg"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Recommends: $recommends"
grep -Eq "(^|, )qt6-wayland( |,|$)" <<<"$recommends" || fail "Recommends lacks qt6-wayland"

apt-get install --simulate --no-install-recommends "$deb" >"$dir/apt.log" 2>&1 ||
    { cat "$dir/apt.log" >&2; fail "apt-get cannot install the package"; }

dpkg -x "$deb" "$dir/root" || { echo "FAIL: dpkg -x" >&2; exit 1; }
"$(dirname "$0")/check_tree.sh" "$dir/root/usr" "$@" || failed=1
exit $failed
