#!/usr/bin/env bash
# Starts the program in the KWin session of kwin-session.sh and checks it as KWin sees it: its
# class (the desktop entry's name natively, the program's under Xwayland), the title, the visible
# window (natively a client area of 310x230 below the title bar KWin draws; under Xwayland, where
# the program learns the frame, a framed window of 310x230 at LEFT,TOP), a close request refused
# while the error box is open, the box's own close request closing it, and closing ending the
# program with status 0 and nothing of its own on standard error. What Qt says when the program
# ends before the session's accessibility registry has answered it is not the program's: Qt's
# call to it is still open when Qt closes the connection (seen under Xwayland with the
# sanitizers, whose slower start-up leaves the call open). Nor is what Qt 6.11 says when the
# desktop portal, which the session's bus starts for it, finds no desktop entry for a program run
# from its build.
#   program-window.sh PROGRAM CLASS LEFT TOP
set -euo pipefail
[ $# -eq 4 ] || {
    echo "usage: $0 PROGRAM CLASS LEFT TOP" >&2
    exit 2
}
program=$1 class=$2 left=$3 top=$4
# As KWin shows it, the runs of blanks made one.
title=$(tr -s ' ' <"$(dirname "${BASH_SOURCE[0]}")/../../window-title.txt")

. "$(dirname "${BASH_SOURCE[0]}")/../../within.sh"
# shellcheck source=../../start-program.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../start-program.sh"

start_program program-window "$program"

# The program's windows as KWin has them, one JSON object a line, bottom of the stack first.
windows() {
    "$KWIN_SCRIPT" 'report(windows().map(describe))' | jq -c --argjson pid "$pid" \
        '.[] | select(.pid == $pid)'
}
# Runs a command of KWin's scripting on the window id.
on_window() {
    "$KWIN_SCRIPT" "const w = windows().find(w => w.internalId.toString() == '$1'); if (w) $2; \
report(!!w)" | grep -qx true
}
main='' main_id='' box=''
find_main() {
    main=$(windows | jq -c --arg title "$title" 'select(.caption == $title and .active)' | head -n 1)
    [ -n "$main" ]
}
await_window 30 "no active window of the program appeared" find_main
main_id=$(jq -r '.id' <<<"$main")
size() { jq -r ".$1 | \"\(.width)x\(.height)\"" <<<"$main"; }

[ "$(jq -r '.resourceClass' <<<"$main")" = "$class" ] ||
    fail "class: $(jq -r '.resourceClass' <<<"$main")"
if [ "$class" = cuberoot-tester ]; then
    # The window is fitted to its frame once it knows it.
    framed() {
        main=$(windows | jq -c --arg id "$main_id" 'select(.id == $id)')
        [ "$(size frame)" = 310x230 ]
    }
    within 10 framed || fail "framed window $(size frame), expected 310x230"
    at=$(jq -r '"\(.frame.x),\(.frame.y)"' <<<"$main")
    [ "$at" = "$left,$top" ] || fail "framed window at $at, expected $left,$top"
else
    [ "$(size buffer)" = 310x230 ] || fail "client area $(size buffer), expected 310x230"
fi

# A lone minus makes GO raise the error box, which takes the focus.
"$KWIN_INPUT" key minus Tab Return
find_box() {
    box=$(windows | jq -c --arg main "$main_id" 'select(.id != $main and .active)' | head -n 1)
    [ -n "$box" ]
}
within 10 find_box || fail "no error box appeared"
box_id=$(jq -r '.id' <<<"$box")

# Asked to close while the box is open, the window stays. The box is then asked to close the
# same way: KWin sends both requests over one connection, so once the box has gone the window's
# has been handled. (Not a key: under Xwayland it comes by another way, which may overtake it.)
on_window "$main_id" 'w.closeWindow()' || fail "KWin lost the window"
on_window "$box_id" 'w.closeWindow()' || fail "KWin lost the error box"
box_gone() { ! windows | jq -e --arg box "$box_id" 'select(.id == $box)' >/dev/null; }
within 10 box_gone || fail "the error box did not close on its own close request"
kill -0 "$pid" 2>/dev/null || fail "the program ended on a close request while the box was open"
windows | jq -e --arg main "$main_id" 'select(.id == $main)' >/dev/null ||
    fail "the window went away on a close request while the box was open"

# Without the box, the same request closes the window and ends the program.
on_window "$main_id" 'w.closeWindow()' || fail "KWin lost the window"
exited() { ! kill -0 "$pid" 2>/dev/null; }
if ! within 10 exited; then
    windows | jq -e --arg main "$main_id" 'select(.id == $main)' >/dev/null &&
        fail "the window stayed 10 s after it was asked to close"
    fail "the window went away, but the program still runs 10 s later"
fi
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the program exited with status $status"
atspi='qt.accessibility.atspi: Error in contacting registry: '
atspi+='"org.freedesktop.DBus.Error.Disconnected" "Not connected to D-Bus server"'
own_errors=$(grep -v -x -F "$atspi" "$errors" |
    grep -v '^qt\.qpa\.services: Failed to register with host portal ' || true)
[ -z "$own_errors" ] || fail "the program wrote to standard error"
if [ "$class" = cuberoot-tester ]; then
    echo "PASS: $class window, framed $(size frame) at $left,$top, closed with status 0"
else
    echo "PASS: $class window, client area $(size buffer), framed by KWin $(size frame)," \
        "closed with status 0"
fi
