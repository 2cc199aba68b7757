#!/usr/bin/env bash
# Runs the Linux passes of the suite (scripts/test.sh --linux) on another Debian release, as on a
# new machine of that release: in a clean clone of the checkout's HEAD inside a new minimal root
# (essential packages and apt), which the test script must set up itself. Needs root; the root
# comes from mmdebstrap, with the machine's own archives (its apt sources, the release renamed).
#   test-on.sh RELEASE     for example trixie (Debian 13), or sid (unstable)
# The minimal root is built once and kept in $CUBEROOT_ROOTS (default /var/cache/cuberoot-tester);
# each run unpacks a new copy and removes it afterwards. Exits with the test script's status.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/packages.sh"
. "$root/scripts/apt-sources.sh"

release=${1:-}
[[ $# -eq 1 && $release =~ ^[a-z]+$ ]] || { echo "usage: $0 RELEASE" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "error: $0 needs root (mmdebstrap and chroot)" >&2; exit 1; }
install_missing mmdebstrap git

# The machine's archives, each of its suites renamed from its release to RELEASE: one-line
# "deb URI SUITE COMPONENT..." entries. Unstable has no updates or security suites.
. /etc/os-release
here=${VERSION_CODENAME:?the machine names no release}
entries=()
# add_archive URIS SUITES COMPONENTS: the entries for one of the machine's.
add_archive() {
    local u s uris suites
    read -r -a uris <<<"$1"
    read -r -a suites <<<"$2"
    for u in "${uris[@]}"; do
        for s in "${suites[@]}"; do
            [[ $s == "$here" || $s == "$here"-* ]] || continue
            s=$release${s#"$here"}
            [[ $release == sid && $s != sid ]] && continue
            entries+=("deb $u $s $3")
        done
    done
}
apt_deb_entries add_archive
[ ${#entries[@]} -gt 0 ] || { echo "error: no archive of $here in the machine's apt sources" >&2; exit 1; }

cache=${CUBEROOT_ROOTS:-/var/cache/cuberoot-tester}
base=$cache/$release-minimal.tar
mkdir -p "$cache" || exit 1
if [ ! -s "$base" ]; then
    echo "== building a minimal $release root (once): ${entries[*]}"
    opts=()
    # Unstable's Release file may be older than its validity on a mirror that lags.
    [ "$release" = sid ] && opts=(--aptopt='Acquire::Check-Valid-Until "false"')
    mmdebstrap --variant=apt --format=tar "${opts[@]}" "$release" "$base.part" "${entries[@]}" \
        >"$cache/$release-mmdebstrap.log" 2>&1 && mv "$base.part" "$base" ||
        { tail -20 "$cache/$release-mmdebstrap.log" >&2; echo "error: mmdebstrap failed" >&2;
          rm -f "$base.part"; exit 1; }
fi

chroot_dir=$(mktemp -d "${TMPDIR:-/tmp}/test-on-$release.XXXXXX") || exit 1
# Every mount beneath the root goes before the root does, innermost first: the system's folders
# mounted here, and what the suite left mounted inside (a desktop portal's document store in
# root's cache folder, where a bus's services had no runtime folder).
cleanup() {
    local mount
    while read -r mount; do
        umount -l "$mount" 2>/dev/null
    done < <(awk -v root="$chroot_dir/" 'index($2, root) == 1 { print $2 }' /proc/mounts | sort -r)
    rm -rf --one-file-system "$chroot_dir"
}
trap cleanup EXIT
tar -xf "$base" -C "$chroot_dir" || { echo "error: cannot unpack $base" >&2; exit 1; }
for m in proc sys dev dev/pts dev/shm; do
    mkdir -p "$chroot_dir/$m" && mount --bind "/$m" "$chroot_dir/$m" ||
        { echo "error: cannot mount /$m in the root" >&2; exit 1; }
done
cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf" 2>/dev/null
git clone -q "$root" "$chroot_dir/root/project" || { echo "error: cannot clone $root" >&2; exit 1; }

echo "== the Linux passes on $release, in a new minimal root"
start=$(date +%s)
env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb \
    CI="${CI:-}" chroot "$chroot_dir" bash -c 'cd /root/project && scripts/test.sh --linux' \
    </dev/null
status=$?
echo "== $release: scripts/test.sh --linux exited with status $status after $(($(date +%s) - start)) s"
exit "$status"
