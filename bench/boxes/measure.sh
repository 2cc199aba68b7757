#!/usr/bin/env bash
# Box memory benchmark: resident memory of the tester's error box over many boxes, against Qt's
# own message box with the same icon, text and button. Runs box_memory in a private X session
# (Xvfb and openbox), or with -w natively in a private Wayland session (headless sway),
# alternating tester and reference, and prints each one's median, min and max and the ratios
# tester/reference.
#
#   bench/boxes/measure.sh [-w] [-b BUILD_DIR] [-n BOXES] [RUNS]
#
# RUNS per program (default 3), BOXES per run (default 2500, the first 100 a warm-up). BUILD_DIR
# (default build/) must hold bench/boxes/box_memory. Exits 1 when a run failed.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/../stats.sh"
build=$root/build
boxes=2500

usage() {
    sed -n 's/^#   //p' "${BASH_SOURCE[0]}" >&2
    exit 2
}
session=x11
while getopts wb:n:h opt; do
    case $opt in
    w) session=wayland ;;
    b) build=$OPTARG ;;
    n) boxes=$OPTARG ;;
    *) usage ;;
    esac
done
shift $((OPTIND - 1))
runs=${1:-3}
[[ $runs =~ ^[1-9][0-9]*$ && $boxes =~ ^[0-9]+$ && $boxes -gt 100 ]] || usage

program=$build/bench/boxes/box_memory
[ -x "$program" ] || { echo "error: $program is not built" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
run() {
    local name=$1
    shift
    local line
    local in_session=(env QT_QPA_PLATFORM=xcb "$root/tests/x11/x-session.sh")
    [ "$session" = x11 ] || in_session=(env -u QT_QPA_PLATFORM "$root/tests/wayland/wayland-session.sh")
    if ! line=$("${in_session[@]}" -- "$program" --boxes "$boxes" "$@" 2>>"$work/$name.err"); then
        echo "error: $name run failed: $(tail -n1 "$work/$name.err")" >&2
        failed=$((failed + 1))
        return
    fi
    echo "$line" >>"$work/$name"
}

for i in $(seq "$runs"); do
    run tester
    run reference --reference
    printf '\r%d/%d' "$i" "$runs" >&2
done
printf '\n' >&2

echo "error boxes on $session, $boxes per run, $runs runs each (tester, reference alternating)"
printf '%-28s %10s %10s %10s\n' "" median min max
declare -A median
for key in warmup_kb end_kb growth_b_per_box; do
    for name in tester reference; do
        read -r med lo hi <<<"$(stats "$work/$name" "$key")"
        median[$name.$key]=$med
        printf '%-28s %10s %10s %10s\n' "$name $key" "$med" "$lo" "$hi"
    done
done
for key in warmup_kb end_kb growth_b_per_box; do
    a=${median[tester.$key]} r=${median[reference.$key]}
    [ "$a" = - ] || [ "$r" = - ] && continue
    awk -v a="$a" -v r="$r" -v k="$key" 'BEGIN { printf "ratio tester/reference %-16s %6.3f\n", k, a / r }'
done
show_stderr "$work" tester reference
[ "$failed" -eq 0 ] || { echo "error: $failed runs failed" >&2; exit 1; }
