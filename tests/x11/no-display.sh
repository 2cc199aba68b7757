#!/usr/bin/env bash
# Starts the program where it can reach no display, as from a console, and checks that each start
# ends with status 1 and one line on stderr that says why: no DISPLAY and no WAYLAND_DISPLAY; a
# DISPLAY that names no server; a WAYLAND_DISPLAY that names no compositor, one whose socket takes
# the connection and closes it at once, and one that cannot be found with XDG_RUNTIME_DIR unset.
#   no-display.sh PROGRAM
set -euo pipefail
[ $# -eq 1 ] || {
    echo "usage: $0 PROGRAM" >&2
    exit 2
}
program=$1
name=$(basename "$program")
work=$(mktemp -d "${TMPDIR:-/tmp}/no-display.XXXXXX")
hangup_pid=''
trap 'end_processes "$hangup_pid"; rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
. "$(dirname "${BASH_SOURCE[0]}")/../end-processes.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../within.sh"

# A display number no server on this machine holds.
n=1000
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do
    n=$((n + 1))
done

failures=0
# Runs the program with no display variables but those given (and a runtime folder unless the
# first is --no-runtime-dir); expects status 1 and the one line (one of LINES, a line each).
expect() {
    local what=$1 lines=$2
    shift 2
    local runtime=("XDG_RUNTIME_DIR=$work/runtime")
    if [ "${1-}" = --no-runtime-dir ]; then
        runtime=()
        shift
    fi
    local env=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE
        -u XDG_RUNTIME_DIR "${runtime[@]}" "$@")
    local status=0
    # The bound only keeps a program that did start from holding the test up.
    "${env[@]}" timeout 60 "$program" </dev/null >"$work/out" 2>"$work/err" || status=$?
    local err line said=''
    err=$(cat "$work/err")
    while IFS= read -r line; do
        [ "$err" != "$name: $line" ] || said=1
    done <<<"$lines"
    if [ "$status" -eq 1 ] && [ -n "$said" ] && [ ! -s "$work/out" ]; then
        echo "PASS: $what: status 1, '$err'"
    else
        echo "FAIL: $what: status $status, stderr:" >&2
        sed 's/^/  | /' "$work/err" >&2
        sed "s/^/  expected: $name: /" <<<"$lines" >&2
        failures=$((failures + 1))
    fi
}

expect "no display" "no display found: neither DISPLAY nor WAYLAND_DISPLAY is set"
expect "X display with no server" \
    "cannot connect to the display (DISPLAY=:$n, WAYLAND_DISPLAY not set)" "DISPLAY=:$n"
expect "Wayland display with no compositor" \
    "cannot connect to the display (DISPLAY not set, WAYLAND_DISPLAY=wayland-$n)" \
    "WAYLAND_DISPLAY=wayland-$n"
expect "Wayland display with XDG_RUNTIME_DIR unset" \
    "cannot connect to the display (DISPLAY not set, WAYLAND_DISPLAY=wayland-$n): XDG_RUNTIME_DIR is not set to an absolute path" \
    --no-runtime-dir "WAYLAND_DISPLAY=wayland-$n"

# A socket that takes each connection and closes it at once.
python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(8)
while True:
    s.accept()[0].close()
' "$work/runtime/wayland-$n" &
hangup_pid=$!
within 10 test -S "$work/runtime/wayland-$n" || { echo "FAIL: the socket did not appear" >&2; exit 1; }
# Qt 6.4 connects and then loses the connection; Qt 6.8 takes it for no compositor at all.
expect "Wayland display that hangs up" \
    "lost the connection to the display (DISPLAY not set, WAYLAND_DISPLAY=wayland-$n): The Wayland connection broke. Did the Wayland compositor die?
cannot connect to the display (DISPLAY not set, WAYLAND_DISPLAY=wayland-$n)" \
    "WAYLAND_DISPLAY=wayland-$n"
[ "$failures" -eq 0 ]
