#!/usr/bin/env bash
# deb_reproducible.sh SOURCE BUILD DEB WORK: builds the program a second time from a copy of
# SOURCE in WORK (another folder, files of another time), with the compiler and build type of
# the build folder BUILD, under umask 077 and another time zone, packs it, and checks that the
# .deb is DEB byte for byte. In a git checkout the copy is of the same commit.
set -uo pipefail
source=$1 build=$2 deb=$3 work=$4

rm -rf "$work"
copy=$work/a/much/longer/folder/cuberoot-tester-copy
mkdir -p "$copy"
if git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
    # The checkout's files as they are, deleted ones left out.
    (cd "$source" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [ ! -e "$f" ] || printf '%s\0' "$f"; done |
        xargs -0 cp --parents -t "$copy") || { echo "FAIL: copy" >&2; exit 1; }
    git_dir=$(cd "$source" && cd "$(git rev-parse --git-dir)" && pwd)
    export GIT_DIR=$git_dir GIT_WORK_TREE=$copy
else
    tar -C "$source" --exclude='./build*' -cf - . | tar -C "$copy" --no-same-permissions -xmf - ||
        { echo "FAIL: copy" >&2; exit 1; }
fi

cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
log=$work/build.log
(
    umask 077
    export TZ=Pacific/Kiritimati
    cmake -S "$copy" -B "$copy/build" -DCMAKE_CXX_COMPILER="$(cached CMAKE_CXX_COMPILER)" \
        -DCMAKE_BUILD_TYPE="$(cached CMAKE_BUILD_TYPE)" -DBUILD_TESTING=OFF \
        -DCUBEROOT_BUILD_BENCH=OFF &&
        cmake --build "$copy/build" --target cuberoot-tester --parallel 4 &&
        (cd "$copy/build" && cpack -G DEB -B "$work/deb")
) >"$log" 2>&1 || { cat "$log" >&2; echo "FAIL: the second build" >&2; exit 1; }
second=("$work"/deb/*.deb)

if cmp "$deb" "${second[0]}"; then
    echo "PASS: the second build's .deb is the same, $(stat -c %s "$deb") bytes"
    exit 0
fi
# Names what differs: the members' listings, then each file's contents.
for n in 1 2; do
    mkdir -p "$work/x$n"
done
dpkg-deb -x "$deb" "$work/x1" && dpkg-deb -x "${second[0]}" "$work/x2"
diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "${second[0]}") >&2
diff -r "$work/x1" "$work/x2" >&2
diff <(dpkg-deb -I "$deb") <(dpkg-deb -I "${second[0]}") >&2
echo "FAIL: two builds of one commit gave different packages" >&2
exit 1
