#!/usr/bin/env bash
# Counts with callgrind the instructions of one IntCubeRoot call for each of a set of inputs and
# fails unless all inputs inside the domain cost exactly the same (and so do all outside it).
set -euo pipefail
once=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count() {
    valgrind --tool=callgrind --callgrind-out-file="$work/out" \
        --toggle-collect='IntCubeRoot(int, int&)' "$once" "$1" >/dev/null 2>"$work/log" ||
        { cat "$work/log" >&2; exit 1; }
    awk '/^summary:/ {print $2}' "$work/out"
}

check() {
    local label=$1 first="" n ir
    shift
    for n in "$@"; do
        ir=$(count "$n")
        printf '%-12s %12s: %s instructions\n' "$label" "$n" "$ir"
        [ -n "$ir" ] && [ "$ir" -gt 0 ] || { echo "no count for $n" >&2; exit 1; }
        first=${first:-$ir}
        [ "$ir" = "$first" ] || { echo "FAIL: $n costs $ir, not $first" >&2; exit 1; }
    done
}

check inside 0 1 -1 7 27 28 -9 999999999 -99999999 1000000000 1073741823 -1073741823 123456789
check outside 1073741824 -1073741824 2147483647 -2147483648
echo "constant time: every input inside the domain ran the same instructions"
