# shellcheck shell=bash
# Sourced by the session scripts, each of which makes a session, runs a command in it and ends the
# session whatever happens.
# on_private_bus [--none] [--first FUNCTION] ARGS...: unless the script already runs on a private
# session bus of its own, runs FUNCTION if given (what is to be made before the bus: what it
# exports, the bus and its services inherit), then the script again with ARGS on a bus
# (session-bus.sh; with --none, on no bus to reach), and exits with its status once the end that
# FUNCTION may set with ends_with has run.
# ends_with FUNCTION: once the script ends, and on a hangup, an interrupt or a termination too,
# ends the command that run_command started, then runs FUNCTION.
# run_command CMD...: runs CMD in the background, so that a signal reaches the traps at once
# (standard input is /dev/null then), and exits with its status.
# await PID LOG WHAT TEST...: waits up to a minute for the command TEST to succeed while the
# process PID runs; fails (the script's own fail) with LOG shown once PID has exited ("WHAT
# exited") or the minute is over ("WHAT did not start").
# window_manager_up: whether an X window manager has taken the screen of DISPLAY: the root window
# names its check window.
. "$(dirname "${BASH_SOURCE[0]}")/end-processes.sh"

session_end='' cmd_pid=''

ends_with() {
    session_end=$1
    trap end_session EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
}

end_session() {
    end_processes "$cmd_pid"
    cmd_pid=''
    "$session_end"
}

run_command() {
    [ -n "$session_end" ] || ends_with :
    "$@" &
    cmd_pid=$!
    local status=0
    wait "$cmd_pid" || status=$?
    cmd_pid=''
    exit "$status"
}

on_private_bus() {
    if [ "${ON_PRIVATE_BUS:-}" = "$0" ]; then
        unset ON_PRIVATE_BUS
        return 0
    fi
    local options=() first=''
    if [ "${1:-}" = --none ]; then
        options=(--none)
        shift
    fi
    if [ "${1:-}" = --first ]; then
        first=$2
        shift 2
    fi
    [ -z "$first" ] || "$first"
    export ON_PRIVATE_BUS=$0
    run_command "$(dirname "${BASH_SOURCE[0]}")/session-bus.sh" "${options[@]}" -- "$0" "$@"
}

await() {
    local pid=$1 log=$2 what=$3 _
    shift 3
    for _ in $(seq 600); do
        "$@" && return 0
        child_running "$pid" || { cat "$log" >&2; fail "$what exited"; }
        sleep 0.1
    done
    "$@" && return 0
    cat "$log" >&2
    fail "$what did not start"
}

window_manager_up() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id #'
}
