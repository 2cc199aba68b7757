# shellcheck shell=bash
# Sourced by the test scripts.
# within SECONDS COMMAND...: runs the command every 0.1 s until it succeeds; fails after SECONDS.
within() {
    local tries=$(($1 * 10))
    shift
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}
