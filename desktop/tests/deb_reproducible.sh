#!/usr/bin/env bash
# deb_reproducible.sh SOURCE BUILD DEB WORK: builds the program a second time from a copy of
# SOURCE in WORK (another folder, files of another time), with the compiler and build type of
# the build folder BUILD, under umask 077 and another time zone, packs it, and checks that the
# .deb is DEB byte for byte. The copy's time stamp comes from where BUILD's came from: the
# commit BUILD was configured from, whatever has landed since, or else the same fallback.
set -uo pipefail
source=$1 build=$2 deb=$3 work=$4

cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
rm -rf "$work"
copy=$work/a/much/longer/folder/cuberoot-tester-copy
mkdir -p "$copy"
if git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
    # The checkout's files as they are, deleted ones left out.
    (cd "$source" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [ ! -e "$f" ] || printf '%s\0' "$f"; done |
        xargs -0 cp --parents -t "$copy") || { echo "FAIL: copy" >&2; exit 1; }
else
    tar -C "$source" --exclude='./build*' -cf - . | tar -C "$copy" --no-same-permissions -xmf - ||
        { echo "FAIL: copy" >&2; exit 1; }
fi
# The copy finds no repository of its own around it; with BUILD's commit, it is in one whose
# HEAD is that commit, sharing the checkout's objects.
export GIT_CEILING_DIRECTORIES=$work
commit=$(cached CUBEROOT_SOURCE_COMMIT)
if [ -n "$commit" ]; then
    objects=$(cd "$source" && cd "$(git rev-parse --git-common-dir)/objects" && pwd) &&
        git init -q --bare "$work/git" && echo "$objects" >"$work/git/objects/info/alternates" &&
        git --git-dir="$work/git" update-ref --no-deref HEAD "$commit" ||
        { echo "FAIL: no repository at the commit $commit that $build was configured from" >&2
          exit 1; }
    export GIT_DIR=$work/git
fi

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
