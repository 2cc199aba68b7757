#!/usr/bin/env bash
# Starts the program where it can reach no display, as from a console, and checks that each start
# ends with status 1 and one line on stderr that says why: no DISPLAY and no WAYLAND_DISPLAY; a
# DISPLAY that names no server; a WAYLAND_DISPLAY that names no compositor.
#   no-display.sh PROGRAM
set -euo pipefail
[ $# -eq 1 ] || {
    echo "usage: $0 PROGRAM" >&2
    exit 2
}
program=$1
name=$(basename "$program")
work=$(mktemp -d "${TMPDIR:-/tmp}/no-display.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"

# A display number no server on this machine holds.
n=1000
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do
    n=$((n + 1))
done

failures=0
# Runs the program with no display variables but those given; expects status 1 and the
# one line.
expect() {
    local what=$1 line=$2
    shift 2
    local env=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE
        "XDG_RUNTIME_DIR=$work/runtime" "$@")
    local status=0
    # The bound only keeps a program that did start from holding the test up.
    "${env[@]}" timeout 60 "$program" </dev/null >"$work/out" 2>"$work/err" || status=$?
    local err
    err=$(cat "$work/err")
    if [ "$status" -eq 1 ] && [ "$err" = "$name: $line" ] && [ ! -s "$work/out" ]; then
        echo "PASS: $what: status 1, '$err'"
    else
        echo "FAIL: $what: status $status, stderr:" >&2
        sed 's/^/  | /' "$work/err" >&2
        echo "  expected: $name: $line" >&2
        failures=$((failures + 1))
    fi
}

expect "no display" "no display found: neither DISPLAY nor WAYLAND_DISPLAY is set"
expect "X display with no server" \
    "cannot connect to the display (DISPLAY=:$n, WAYLAND_DISPLAY not set)" "DISPLAY=:$n"
expect "Wayland display with no compositor" \
    "cannot connect to the display (DISPLAY not set, WAYLAND_DISPLAY=wayland-$n)" \
    "WAYLAND_DISPLAY=wayland-$n"
[ "$failures" -eq 0 ]
