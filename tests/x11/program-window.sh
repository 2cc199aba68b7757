#!/usr/bin/env bash
# Starts the program in the X session named by DISPLAY and checks its window as the window manager
# sees it: title, icon, resizable with a frame, the framed window 310x230 with its top-left at
# LEFT,TOP, and that closing it through the window manager ends the program with status 0.
#   program-window.sh PROGRAM LEFT TOP
set -euo pipefail
[ $# -eq 3 ] || {
    echo "usage: $0 PROGRAM LEFT TOP" >&2
    exit 2
}
program=$1 left=$2 top=$3
width=310 height=230

. "$(dirname "${BASH_SOURCE[0]}")/../within.sh"
# shellcheck source=../start-program.sh
. "$(dirname "${BASH_SOURCE[0]}")/../start-program.sh"

start_program program-window "$program"

window=''
find_window() {
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
    [ -n "$window" ]
}
await_window 30 "no window of the program appeared" find_window

# The framed window: the client area from the server, widened by the frame the manager drew.
frame=''
read_frame() {
    local info extents x y w h l r t b
    info=$(xwininfo -id "$window") || return 1
    x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    w=$(sed -n 's/^ *Width: *//p' <<<"$info")
    h=$(sed -n 's/^ *Height: *//p' <<<"$info")
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS) || return 1
    [[ $extents =~ =\ *([0-9]+),\ *([0-9]+),\ *([0-9]+),\ *([0-9]+) ]] || return 1
    l=${BASH_REMATCH[1]} r=${BASH_REMATCH[2]} t=${BASH_REMATCH[3]} b=${BASH_REMATCH[4]}
    [ "$t" -gt 0 ] || return 1
    frame="$((x - l)),$((y - t)) $((w + l + r))x$((h + t + b))"
}

# The program fits the client area to the frame once the frame is known, so the geometry moves
# for a while; it has settled when it reads the same three times in a row.
expected="$left,$top ${width}x$height"
same=0 last=''
settled() {
    read_frame || {
        same=0
        return 1
    }
    if [ "$frame" = "$last" ]; then
        same=$((same + 1))
    else
        same=1 last=$frame
    fi
    [ "$same" -ge 3 ] && [ "$frame" = "$expected" ]
}
within 30 settled || fail "framed window is '${last:-unknown}', expected '$expected'"

title=$(<"$(dirname "${BASH_SOURCE[0]}")/../window-title.txt")
name=$(xprop -id "$window" _NET_WM_NAME)
[ "$name" = "_NET_WM_NAME(UTF8_STRING) = \"$title\"" ] || fail "title: $name"
xprop -id "$window" _NET_WM_ALLOWED_ACTIONS | grep -q '_NET_WM_ACTION_RESIZE' ||
    fail "the window manager does not offer to resize the window"

# The window's icon in each size the build embeds, set once the window has first been drawn.
icons=''
has_icons() {
    icons=$(xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' |
        sed 's/Icon (\([0-9]*\) x \([0-9]*\))/\1x\2/' | tr '\n' ' ')
    [ "$icons" = "16x16 32x32 48x48 64x64 " ]
}
within 10 has_icons || fail "window icon sizes: '${icons:-none}'"

# Alt+F4 is the window manager's binding: it asks the focused window to close. Under Xwayland the
# keys of xdotool reach the X clients alone, not the compositor: COMPOSITOR_KEYS, where set, names
# a program that presses keys as the compositor's own ("key alt+F4").
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]; }
within 10 is_active || {
    xdotool windowactivate "$window"
    within 10 is_active
} || fail "the window never became active"
if [ -n "${COMPOSITOR_KEYS:-}" ]; then
    "$COMPOSITOR_KEYS" "key alt+F4"
else
    xdotool key alt+F4
fi

exited() { ! kill -0 "$pid" 2>/dev/null; }
within 10 exited || fail "the program still runs 10 s after it was asked to close"
status=0
wait "$pid" || status=$?
pid=''
[ "$status" -eq 0 ] || fail "the program exited with status $status"
echo "PASS: framed window $frame, closed with status 0"
