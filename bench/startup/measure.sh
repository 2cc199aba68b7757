#!/usr/bin/env bash
# Start-up benchmark: how long the tester takes to map its window, and how much memory it holds
# once settled, against startup_floor (the same window with no behaviour). Runs both in a private
# X server with a window manager, alternating tester and floor after one discarded run of each,
# and prints per-program median, min and max and the ratios tester/floor (target: 1.10 or less).
#
#   bench/startup/measure.sh [-b BUILD_DIR] [-s SETTLE_MS] [-w openbox|mutter] [-k] [-v] [RUNS]
#
# RUNS per program (default 30). BUILD_DIR (default build/) must hold ui/cuberoot-tester and
# bench/startup/{startup_floor,startup_probe}. -v prints every run. -w picks the window manager:
# openbox (default) or GNOME's Mutter. Needs Xvfb, the window manager, xprop.
# With -k the programs start instead in a private KDE Plasma session of KWin, on its Xwayland
# (tests/wayland/kwin/kwin-session.sh, with BUILD_DIR's KWin tools), which frames them.
# Figures per run are startup_probe's (see probe.cpp); sized_ms is when the window last changed
# size after mapping, framed_ms when the window manager first reported its frame. The programs
# inherit this environment, so its effect can be compared too.
# Exits 1 when a run failed; a missed target is only reported.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/../stats.sh"
# window_manager_up, as the X sessions of the tests ask it.
. "$root/tests/session-command.sh"
build=$root/build
settle=500
verbose=0
wm=openbox
kwin=0
target=1.10
args=("$@")

usage() {
    sed -n 's/^#   //p' "${BASH_SOURCE[0]}" >&2
    exit 2
}
while getopts b:s:w:kvh opt; do
    case $opt in
    b) build=$OPTARG ;;
    s) settle=$OPTARG ;;
    w) wm=$OPTARG ;;
    k) kwin=1 ;;
    v) verbose=1 ;;
    *) usage ;;
    esac
done
shift $((OPTIND - 1))
runs=${1:-30}
case $wm in
openbox) wm_command=(openbox --sm-disable) ;;
mutter) wm_command=(mutter --x11 --replace --sm-disable) ;;
*) usage ;;
esac
[[ $runs =~ ^[1-9][0-9]*$ ]] || usage

app=$build/ui/cuberoot-tester
floor=$build/bench/startup/startup_floor
probe=$build/bench/startup/startup_probe
for f in "$app" "$floor" "$probe"; do
    [ -x "$f" ] || { echo "error: $f is not built" >&2; exit 1; }
done
for t in Xvfb "$wm" xprop; do
    command -v "$t" >/dev/null || { echo "error: $t is not installed" >&2; exit 1; }
done
if [ "$kwin" = 1 ] && [ -z "${KWIN_SESSION_PID:-}" ]; then
    exec "$root/tests/wayland/kwin/kwin-session.sh" --xwayland --tools "$build/tests/wayland/kwin" \
        -- "${BASH_SOURCE[0]}" "${args[@]}"
fi

work=$(mktemp -d)
# A cache of the run's own: what the tester keeps there (the frame it was given, to be mapped
# fitted to it next time) is learnt in the warm-up run, as on a user's first start.
export XDG_CACHE_HOME=$work/cache
xvfb_pid=
wm_pid=
# shellcheck disable=SC2317 # run by the trap
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A private X server on the first free display, big enough for the window's designed place, with
# openbox; or KWin's Xwayland.
if [ "$kwin" = 1 ]; then
    export QT_QPA_PLATFORM=xcb
else
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        grep -q '^[0-9]' "$work/display" 2>/dev/null && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    grep -q '^[0-9]' "$work/display" 2>/dev/null ||
        { echo "error: Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
    DISPLAY=:$(head -n1 "$work/display")
    export DISPLAY
    unset WAYLAND_DISPLAY
    export QT_QPA_PLATFORM=xcb
    if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
        export XDG_RUNTIME_DIR=$work/runtime
        mkdir -m 700 "$XDG_RUNTIME_DIR"
    fi

    "${wm_command[@]}" >"$work/wm.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do
        window_manager_up && break
        sleep 0.1
    done
    window_manager_up ||
        { echo "error: $wm did not start:" >&2; cat "$work/wm.log" >&2; exit 1; }
fi

failed=0
# Runs one program under the probe and appends its figures to $work/NAME.
run() {
    local name=$1 program=$2 line
    if ! line=$(cd "$work" && "$probe" --settle "$settle" "$program" 2>>"$work/$name.err"); then
        echo "error: $name run failed: $(tail -n1 "$work/$name.err")" >&2
        failed=$((failed + 1))
        return
    fi
    if [ "$3" = keep ]; then
        echo "$line" >>"$work/$name"
        [ "$verbose" = 1 ] && echo "$name $line"
    else
        [ "$verbose" = 1 ] && echo "$name (warm-up) $line"
    fi
    sleep 0.2
}

run tester "$app" discard
run floor "$floor" discard
for i in $(seq "$runs"); do
    run tester "$app" keep
    run floor "$floor" keep
    [ "$verbose" = 1 ] || printf '\r%d/%d' "$i" "$runs" >&2
done
[ "$verbose" = 1 ] || printf '\n' >&2

echo "start-up, $runs runs each (tester, floor alternating), memory $settle ms after mapping"
echo "tester: $app"
echo "floor:  $floor"
printf '%-22s %12s %12s %12s\n' "" median min max
declare -A median
for key in map_ms sized_ms framed_ms resizes cpu_map_ms rss_kb anon_kb file_kb; do
    for name in tester floor; do
        read -r med lo hi <<<"$(stats "$work/$name" "$key")"
        median[$name.$key]=$med
        printf '%-22s %12s %12s %12s\n' "$name $key" "$med" "$lo" "$hi"
    done
done

for name in tester floor; do
    [ -s "$work/$name" ] || continue
    size=$(tail -n1 "$work/$name" | sed -n 's/.* size=\([^ ]*\).*/\1/p')
    echo "$name client size once settled: $size"
done

verdict=0
for key in map_ms sized_ms cpu_map_ms rss_kb anon_kb; do
    a=${median[tester.$key]} f=${median[floor.$key]}
    [ "$a" = - ] || [ "$f" = - ] && continue
    awk -v a="$a" -v f="$f" -v k="$key" -v t="$target" 'BEGIN {
        r = f > 0 ? a / f : 0
        gate = (k == "map_ms" || k == "rss_kb")
        printf "ratio tester/floor %-12s %6.3f%s\n", k, r,
               gate ? (r <= t ? "  (target " t ": met)" : "  (target " t ": MISSED)") : ""
        exit gate && r > t }' || verdict=1
done
show_stderr "$work" tester floor
[ "$failed" -eq 0 ] || { echo "error: $failed runs failed" >&2; exit 1; }
[ "$verdict" -eq 0 ] || echo "over target"
exit 0
