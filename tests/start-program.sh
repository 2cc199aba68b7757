# shellcheck shell=bash
# Sourced by the test scripts that watch one run of the program at a time.
# start_program NAME COMMAND...: starts COMMAND (the program, or wine and the program) in the
# background, its standard error in the file $errors (a new one, named after NAME), its process
# in $pid. When the script ends, end_program runs (the EXIT trap; a script that sets its own
# calls it there): it ends the process unless pid has been emptied, and removes the file.
# await_window SECONDS MESSAGE FIND...: runs FIND until it succeeds, for SECONDS at most; fails
# as soon as the program has exited, and with MESSAGE when the time is up.
# fail MESSAGE...: says why the test failed, with what the program wrote to standard error.
fail() {
    echo "FAIL: $*" >&2
    [ ! -s "${errors:-}" ] || { echo "the program's standard error:" >&2; cat "$errors" >&2; }
    exit 1
}

start_program() {
    local name=$1
    shift
    [ -z "${errors:-}" ] || rm -f "$errors"
    errors=$(mktemp "${TMPDIR:-/tmp}/$name.XXXXXX")
    "$@" 2>"$errors" &
    pid=$!
    trap end_program EXIT
}

end_program() {
    [ -z "${pid:-}" ] || kill "$pid" 2>/dev/null || true
    [ -z "${errors:-}" ] || rm -f "$errors"
}

await_window() {
    local seconds=$1 message=$2
    shift 2
    within "$seconds" program_shows "$@" || fail "$message"
}
program_shows() {
    kill -0 "$pid" 2>/dev/null || fail "the program exited before showing its window"
    "$@"
}
