#!/usr/bin/env bash
# run_window.sh PREFIX ID SIZE...: run inside an X session with a window manager. Starts the
# program that PREFIX's desktop entry ID names, waits for its window to be mapped, checks that the
# window carries the icon at every SIZE and the window class the entry expects, closes it with
# Alt+F4 and expects exit status 0.
set -uo pipefail
prefix=$1 id=$2
shift 2
title=$(<"$(dirname "${BASH_SOURCE[0]}")/../../tests/window-title.txt")
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

. "$(dirname "${BASH_SOURCE[0]}")/../../tests/within.sh"

entry=$prefix/share/applications/$id.desktop
command=$(sed -n 's/^Exec=//p' "$entry")
program=$prefix/bin/${command%% *}
# The X platform plugin is what the package's qt6-qpa-plugins dependency brings.
QT_QPA_PLATFORM=xcb "$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null' EXIT

ended() { ! kill -0 "$pid" 2>/dev/null; }
mapped() {
    wid=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1)
    [ -n "$wid" ] || ended
}
wid=
within 30 mapped
if [ -z "$wid" ]; then
    if ended; then
        wait "$pid"
        echo "FAIL: $program ended with status $? before mapping its window" >&2
    else
        echo "FAIL: no window \"$title\" mapped; the program's windows:" >&2
        for w in $(xdotool search --pid "$pid" 2>/dev/null); do
            xwininfo -id "$w" | grep -E 'xwininfo|Map State' >&2
        done
    fi
    exit 1
fi

# The icon follows the first drawing of the window. Without -len, xprop reads only the first
# images of the property.
icon_has() {
    xprop -len 100000000 -id "$wid" _NET_WM_ICON | grep -q "Icon ($1 x $1)"
}
for size in "$@"; do
    within 10 icon_has "$size" || fail "_NET_WM_ICON has no ${size}x${size} image"
done
# Launchers on X11 match a window to its entry by the class in WM_CLASS.
wm_class=$(xprop -id "$wid" WM_CLASS)
expected=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ "${wm_class##*, }" = "\"$expected\"" ] || fail "$wm_class, the entry expects $expected"

timeout 30 xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4 ||
    fail "xdotool could not activate the window and press Alt+F4"
within 30 ended || { echo "FAIL: still running after Alt+F4" >&2; exit 1; }
trap - EXIT
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status after Alt+F4"
exit $failed
