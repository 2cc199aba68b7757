#!/usr/bin/env bash
# Starts the program natively in the Mutter session of mutter-session.sh and checks its window as
# the compositor is told of it: the window geometry of its toplevel (what Mutter shows and places,
# frame included, invisible margins left out) is 310x230 from the first, and Alt+F4, Mutter's own
# binding, ends the program with status 0 and nothing of its own on standard error. The geometry
# comes from libwayland's log of the requests the program sends; what Qt says of the
# compositor's text input protocol is not the program's, nor what Qt 6.11 says when the portal
# finds no desktop entry for a program run from its build.
#   program-window.sh PROGRAM
set -euo pipefail
[ $# -eq 1 ] || {
    echo "usage: $0 PROGRAM" >&2
    exit 2
}
program=$1
here=$(dirname "${BASH_SOURCE[0]}")

. "$here/../within.sh"
# shellcheck source=../start-program.sh
. "$here/../start-program.sh"
# In place of start-program.sh's: the program's standard error is its protocol log.
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

start_program program-window-protocol env WAYLAND_DEBUG=client "$program"
protocol=$errors
input() { "$here/remote-input.py" "$@"; }

# The sizes in xdg_surface@N.set_window_geometry(x, y, w, h) of the first toplevel's surface
# (libwayland writes @ or #), in the order sent, repeats left out. Each must be 310x230, the first
# too: a compositor told another size first may hand it back later, over the fit (Mutter does
# when it activates the window).
geometry=''
read_geometry() {
    local surface
    surface=$(sed -n 's/.*-> xdg_surface[@#]\([0-9]*\)\.get_toplevel(.*/\1/p' "$protocol" | head -n 1)
    [ -n "$surface" ] || return 1
    geometry=$(sed -n "s/.*-> xdg_surface[@#]$surface\\.set_window_geometry(\\(.*\\))\$/\\1/p" \
        "$protocol" | awk -F', ' '{ print $3 "x" $4 }' | uniq | paste -s -d ' ')
    [ -n "$geometry" ]
}
await_window 30 "the window never told its geometry" read_geometry

# Alt+F4 asks the focused window to close: once the window has the keyboard.
focused() { grep -q 'wl_keyboard[@#][0-9]*\.enter(' "$protocol"; }
within 30 focused || fail "the window never got the keyboard"
input "key alt+F4" || fail "could not press Alt+F4"
exited() { ! kill -0 "$pid" 2>/dev/null; }
within 10 exited || fail "the program still runs 10 s after Alt+F4"
status=0
wait "$pid" || status=$?
pid=''
[ "$status" -eq 0 ] || fail "the program exited with status $status"
read_geometry
[ "$geometry" = 310x230 ] || fail "window geometries '$geometry', expected 310x230 alone"
own=$(grep -v -E -e '^\[ *[0-9.:]+\] |^$|^qt\.qpa\.wayland\.textinput: ' \
    -e '^qt\.qpa\.services: Failed to register with host portal ' "$protocol" |
    sed '/^Detected locale "/,/^for more information\.$/d' || true)
[ -z "$own" ] || fail "the program wrote to standard error: $own"
echo "PASS: window geometry $geometry, closed with status 0"
