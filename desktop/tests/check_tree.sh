#!/usr/bin/env bash
# check_tree.sh PREFIX ID SIZE...: checks the desktop files installed under PREFIX. The desktop
# entry starts a program installed in PREFIX/bin and names the themed icon ID, which is there as
# SVG and as a PNG of each SIZE that really has that size; AppStream finds the metainfo and its
# desktop entry consistent. The documents that the manual page's SEE ALSO names are installed.
set -uo pipefail
prefix=$1 id=$2
shift 2
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

entry=$prefix/share/applications/$id.desktop
[ -f "$entry" ] || { echo "FAIL: no desktop entry $entry" >&2; exit 1; }
command=$(sed -n 's/^Exec=//p' "$entry")
program=${command%% *}
[ -x "$prefix/bin/$program" ] || fail "Exec=$command, but $prefix/bin/$program is no program"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ "$icon" = "$id" ] || fail "Icon=$icon, expected $id"

themed=$prefix/share/icons/hicolor
[ -f "$themed/scalable/apps/$id.svg" ] || fail "no scalable icon in $themed"
for size in "$@"; do
    png=$themed/${size}x${size}/apps/$id.png
    [ -f "$png" ] || { fail "no ${size}x${size} icon in $themed"; continue; }
    # Width and height follow the 8-byte signature and the IHDR chunk's length and type.
    read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "$png")
    [ "${width}x${height}" = "${size}x${size}" ] || fail "$png is ${width}x${height}"
done

manual=$prefix/share/man/man1/$program.1.gz
if [ -f "$manual" ]; then
    named=$(gzip -dc "$manual" | sed -n '/^\.SH SEE ALSO/,/^\.SH/p' |
        grep -o '/usr/share/doc/[^ ]*')
    [ -n "$named" ] || fail "the manual page's SEE ALSO names no document"
    for doc in $named; do
        [ -f "$prefix/${doc#/usr/}" ] || fail "the manual page names $doc, which is not installed"
    done
else
    fail "no manual page $manual"
fi

"$(dirname "$0")/appstream_check.sh" validate-tree "$prefix" || fail "appstreamcli rejects the tree"
exit $failed
