#!/usr/bin/env bash
# packages_again.sh CPACK_CONFIG FIRST AGAIN EPOCH: checks that every program and DLL in the zip in
# FIRST carries the packages' time EPOCH in its header and, but for Debian's run-time DLLs, no
# time in its export table; then packs the Windows build once more into the emptied folder
# AGAIN, a second later at least, under umask 077 and another time zone, and checks that the zip
# and the installer are those in FIRST byte for byte.
set -uo pipefail
config=$1 first=$2 again=$3 epoch=$4
failed=0

rm -rf "$again"
mkdir -p "$again/unpacked"
zip=("$first"/*.zip)
(cd "$again/unpacked" && cmake -E tar xf "${zip[0]}") ||
    { echo "FAIL: unpacking the zip" >&2; exit 1; }
header=$(TZ=UTC0 date -u -d "@$epoch" '+%a %b %e %T %Y')
while IFS= read -r -d '' file; do
    name=${file#"$again/unpacked/"}
    dump=$(TZ=UTC0 x86_64-w64-mingw32-objdump -p "$file") || { failed=1; continue; }
    stamp=$(sed -n 's/^Time\/Date\t\+//p' <<<"$dump")
    exports=$(sed -n 's/^Time\/Date stamp[[:space:]]*//p' <<<"$dump")
    if [ "$stamp" != "$header" ]; then
        echo "FAIL: $name carries the time $stamp, not the packages' $header" >&2
        failed=1
    fi
    case $(basename "$file") in
    lib*.dll) ;; # Debian's, with the time Debian built them
    *)
        if [ -n "$exports" ] && [ "$exports" != 0 ]; then
            echo "FAIL: $name's export table carries the time $exports" >&2
            failed=1
        fi
        ;;
    esac
done < <(find "$again/unpacked" -type f \( -name '*.exe' -o -name '*.dll' \) -print0)
[ "$failed" -eq 0 ] && echo "ok: every program and DLL carries the packages' time, and no link time"
rm -rf "$again/unpacked"

sleep 1
(
    umask 077
    export TZ=Pacific/Kiritimati
    "${CPACK:-cpack}" --config "$config" -B "$again"
) >"$again/cpack.log" 2>&1 || { cat "$again/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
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
