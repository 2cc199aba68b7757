#!/usr/bin/env bash
# Starts the program in the session it runs in, opens the error box, and ends the display server
# under it: the X server of x-session.sh or mutter-session.sh --x11 (X_SESSION_SERVER_PID), sway
# where SWAYSOCK names one (wayland-session.sh --keyboard), Mutter on Wayland where
# MUTTER_SESSION_PID names it (mutter-session.sh --keyboard), or KWin where KWIN_SESSION_PID names
# one (kwin-session.sh). Expects the program to end with status 1 and one line on stderr that
# names the lost display. Not the program's: what Qt says of wtype's keyboards, of Mutter's text
# input, of the keyboard's leave that sway 1.10 sends as it ends where the desktop portal runs,
# and of the portal, which finds no desktop entry for a program run from its build (Qt 6.11), and
# of the accessibility registry, whose bus goes with the display; of the output that KWin 6.7,
# ending, takes away before the connection goes (Qt 6.11); of an X shared-memory segment the
# server could not make under load, which Qt does without; libwayland's log of the program's
# requests.
#   lost-display.sh PROGRAM
set -euo pipefail
[ $# -eq 1 ] || {
    echo "usage: $0 PROGRAM" >&2
    exit 2
}
program=$1
name=$(basename "$program")
title=$(<"$(dirname "${BASH_SOURCE[0]}")/../window-title.txt")

here=$(dirname "${BASH_SOURCE[0]}")
. "$here/../within.sh"
# shellcheck source=../start-program.sh
. "$here/../start-program.sh"

# Mutter lists no windows: the program's own requests, as libwayland logs them, say which it has.
mutter=
[ -z "${MUTTER_SESSION_PID:-}" ] || [ -n "${X_SESSION_SERVER_PID:-}" ] || mutter=1
[ -z "$mutter" ] || export WAYLAND_DEBUG=client
start_program lost-display "$program"

if [ -n "$mutter" ]; then
    # One word for each toplevel made and not yet destroyed.
    windows() {
        local made gone
        made=$(grep -c -e '-> xdg_surface[@#][0-9]*\.get_toplevel(' "$errors" || true)
        gone=$(grep -c -e '-> xdg_toplevel[@#][0-9]*\.destroy(' "$errors" || true)
        [ "$made" -le "$gone" ] || seq $((made - gone)) | tr '\n' ' '
    }
    # The window shown has the keyboard.
    shown() { [ -n "$(windows)" ] && grep -q 'wl_keyboard[@#][0-9]*\.enter(' "$errors"; }
    open_box() { "$here/../mutter/remote-input.py" "type -" "key Tab Return"; }
    end_display() { kill "$MUTTER_SESSION_PID"; }
elif [ -n "${SWAYSOCK:-}" ]; then
    # The program's windows as sway has them, and whether one has the focus.
    tree() {
        swaymsg -t get_tree -r | jq -c --argjson pid "$pid" \
            '.. | objects | select(.pid? == $pid and (.type == "con" or .type == "floating_con"))'
    }
    windows() { tree | jq -r '.id' | tr '\n' ' '; }
    shown() { tree | jq -e --arg title "$title" 'select(.name == $title and .focused)' >/dev/null; }
    # Xwayland loses keys that come right after a wtype call's keyboard has gone: one call.
    open_box() { wtype -k minus -k Tab -k Return; }
    end_display() { swaymsg exit >/dev/null 2>&1 || true; }
elif [ -n "${KWIN_SESSION_PID:-}" ]; then
    tree() {
        "$KWIN_SCRIPT" 'report(windows().map(describe))' | jq -c --argjson pid "$pid" \
            '.[] | select(.pid == $pid)'
    }
    windows() { tree | jq -r '.id' | tr '\n' ' '; }
    shown() { tree | jq -e 'select(.active)' >/dev/null; }
    open_box() { "$KWIN_INPUT" key minus Tab Return; }
    end_display() { kill "$KWIN_SESSION_PID"; }
else
    [ -n "${X_SESSION_SERVER_PID:-}" ] ||
        fail "none of MUTTER_SESSION_PID, SWAYSOCK, KWIN_SESSION_PID, X_SESSION_SERVER_PID set"
    windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tr '\n' ' '; }
    shown() { [ -n "$(windows)" ]; }
    open_box() {
        timeout 30 xdotool windowactivate --sync "$(windows | cut -d' ' -f1)" &&
            xdotool type -- - && xdotool key Tab Return
    }
    end_display() { kill "$X_SESSION_SERVER_PID"; }
fi

alive() { kill -0 "$pid" 2>/dev/null || fail "the program exited before the display went away"; }
await_window 30 "no window of the program appeared" shown
# Keys that come before the program has the keyboard are lost, the first ones of a try. Any try
# cut short that way leaves the field empty or holding the minus, the focus in it or on GO; from
# each of those states a few more tries press GO on a lone minus.
box_open() { alive && [ "$(wc -w <<<"$(windows)")" -ge 2 ]; }
for try in 1 2 3 4; do
    open_box || fail "could not type into the window"
    ! within 3 box_open || break
    [ "$try" -lt 4 ] || fail "no error box appeared"
done

end_display
exited() { ! kill -0 "$pid" 2>/dev/null; }
within 10 exited || fail "the program still runs 10 s after its display went away"
status=0
wait "$pid" || status=$?
pid=''
said=$(grep -v -E -e '^qt\.qpa\.wayland: unknown keymap format: 0$' -e '^qt\.qpa\.wayland\.textinput: ' \
    -e '^qt\.qpa\.wayland: Ignoring unexpected wl_keyboard\.leave event' \
    -e '^\[ *[0-9.:]+\] ' -e '^qt\.qpa\.services: Failed to register with host portal ' \
    -e '^qt\.accessibility\.atspi: Error in contacting registry: ' \
    -e '^qt\.qpa\.wayland: There are no outputs - creating placeholder screen$' \
    -e '^qt\.qpa\.xcb: xcb_shm_create_segment\(\) failed for size [0-9]+$' \
    "$errors" || true)
[ "$status" -eq 1 ] || fail "the program exited with status $status"
[ "$(wc -l <<<"$said")" -eq 1 ] && [[ $said == "$name: lost the connection to the display ("* ]] ||
    fail "stderr is not the one line that names the lost display"
echo "PASS: status 1, '$said'"
