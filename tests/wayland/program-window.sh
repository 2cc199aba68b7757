#!/usr/bin/env bash
# Starts the program in the sway session named by SWAYSOCK and checks it as the compositor sees it:
# its shell (xdg_shell natively, xwayland under Xwayland), the title, a client area of 310x230
# inside the frame sway draws, a close request refused while the error box is open, the box's own
# close request closing it, and closing ending the program with status 0 and nothing of its own
# on standard error. What Qt says of the test's input and locale is not the program's: the keymap
# that sway announces for each wtype call's virtual keyboard before it has one (format 0, no
# keymap), and, under a locale that is not UTF-8, that Qt switched to C.UTF-8.
# Needs the session's lasting virtual keyboard (wayland-session.sh --keyboard).
#   program-window.sh PROGRAM SHELL
set -euo pipefail
[ $# -eq 2 ] || {
    echo "usage: $0 PROGRAM SHELL" >&2
    exit 2
}
program=$1 shell=$2
title=$(<"$(dirname "${BASH_SOURCE[0]}")/../window-title.txt")

. "$(dirname "${BASH_SOURCE[0]}")/../within.sh"
# shellcheck source=../start-program.sh
. "$(dirname "${BASH_SOURCE[0]}")/../start-program.sh"

start_program program-window "$program"

# The program's windows as sway has them, one JSON object a line.
windows() {
    swaymsg -t get_tree -r | jq -c --argjson pid "$pid" \
        '.. | objects | select(.pid? == $pid and (.type == "con" or .type == "floating_con"))'
}
main='' main_id='' box=''
find_main() {
    main=$(windows | jq -c --arg title "$title" 'select(.name == $title)' | head -n 1)
    [ -n "$main" ] && [ "$(jq '.focused' <<<"$main")" = true ]
}
await_window 30 "no focused window of the program appeared" find_main
main_id=$(jq '.id' <<<"$main")

[ "$(jq -r '.shell' <<<"$main")" = "$shell" ] || fail "shell: $(jq -r '.shell' <<<"$main")"
client=$(jq -r '"\(.window_rect.width)x\(.window_rect.height)"' <<<"$main")
[ "$client" = 310x230 ] || fail "client area $client, expected 310x230"
framed=$(jq -r '"\(.rect.width)x\(.rect.height + .deco_rect.height)"' <<<"$main")

# Each wtype call types on a keyboard of its own whose keymap holds only the keys it types. Since
# libxkbcommon 1.12, such a keymap reaches Xwayland without compatibility entries unless it holds a
# modifier key; Xwayland 24.1's xkbcomp then refuses it and falls back to its default map, where
# wtype's keys arrive as others (minus as Escape). A real keyboard's keymap has its modifiers: so
# does each call's here, with a Shift key pressed and let go first, which types nothing.
type_keys() {
    local args=(-k Shift_L) key
    for key; do args+=(-k "$key"); done
    wtype "${args[@]}"
}

# A lone minus makes GO raise the error box, which takes the focus. Xwayland loses keys that come
# right after a wtype call's keyboard has gone, so each step is one call.
type_keys minus Tab Return
find_box() {
    box=$(windows | jq -c --argjson main "$main_id" 'select(.id != $main and .focused)' | head -n 1)
    [ -n "$box" ]
}
within 10 find_box || fail "no error box appeared"
box_id=$(jq '.id' <<<"$box")

# Asked to close while the box is open, the window stays. The box is then asked to close the
# same way: sway sends both requests over one connection, so once the box has gone the window's
# has been handled. (Not a key: under Xwayland it comes by another way, and Xwayland 24.1, taking
# a key and sway's request in one wake-up, hands the program the key first.)
swaymsg "[con_id=$main_id] kill" >/dev/null
swaymsg "[con_id=$box_id] kill" >/dev/null
box_gone() { ! windows | jq -e --argjson box "$box_id" 'select(.id == $box)' >/dev/null; }
within 10 box_gone || fail "the error box did not close on its own close request"
kill -0 "$pid" 2>/dev/null || fail "the program ended on a close request while the box was open"
windows | jq -e --argjson main "$main_id" 'select(.id == $main)' >/dev/null ||
    fail "the window went away on a close request while the box was open"

# Without the box, the same request closes the window and ends the program.
swaymsg "[con_id=$main_id] kill" >/dev/null
exited() { ! kill -0 "$pid" 2>/dev/null; }
if ! within 10 exited; then
    windows | jq -e --argjson main "$main_id" 'select(.id == $main)' >/dev/null &&
        fail "the window stayed 10 s after it was asked to close"
    fail "the window went away, but the program still runs 10 s later"
fi
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the program exited with status $status"
own_errors=$({ grep -v -x 'qt.qpa.wayland: unknown keymap format: 0' "$errors" || true; } |
    sed '/^Detected locale "/,/^for more information\.$/d')
[ -z "$own_errors" ] || fail "the program wrote to standard error"
echo "PASS: $shell window, client area $client, framed by sway $framed, closed with status 0"
