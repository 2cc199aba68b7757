# shellcheck shell=bash
# Sourced by the test scripts that watch one run of the program.
# start_program PROGRAM NAME: starts PROGRAM in the background, its standard error in the file
# $errors (a new one, named after NAME), its process in $pid; both go when the script ends.
# fail MESSAGE...: says why the test failed, with what the program wrote to standard error.
fail() {
    echo "FAIL: $*" >&2
    [ ! -s "${errors:-}" ] || { echo "the program's standard error:" >&2; cat "$errors" >&2; }
    exit 1
}

start_program() {
    errors=$(mktemp "${TMPDIR:-/tmp}/$2.XXXXXX")
    "$1" 2>"$errors" &
    pid=$!
    trap 'kill "$pid" 2>/dev/null || true; rm -f "$errors"' EXIT
}
