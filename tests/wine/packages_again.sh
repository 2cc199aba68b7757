#!/usr/bin/env bash
# packages_again.sh CPACK_CONFIG FIRST AGAIN: packs the Windows build once more into the emptied
# folder AGAIN, a second later at least, and checks that the zip and the installer are those in
# FIRST byte for byte.
set -uo pipefail
config=$1 first=$2 again=$3
rm -rf "$again"
mkdir -p "$again"
sleep 1
"${CPACK:-cpack}" --config "$config" -B "$again" >"$again/cpack.log" 2>&1 ||
    { cat "$again/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
failed=0
for package in "$first"/*.zip "$first"/*-setup.exe; do
    name=$(basename "$package")
    if cmp "$package" "$again/$name"; then
        echo "ok: $name is the same, $(stat -c %s "$package") bytes"
    else
        echo "FAIL: $name differs when packed again" >&2
        failed=1
    fi
done
exit $failed
