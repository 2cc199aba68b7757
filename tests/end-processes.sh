# shellcheck shell=bash
# Sourced by the session scripts.
# child_running PID: whether PID is a child this shell started in the background that it has not
# seen end. Once the shell has reaped a child, its number is free for the next new process, and
# numbers come round within seconds where the suite runs beside itself (pid_max 32768): kill or
# kill -0 on a bare number could then reach another test's process.
child_running() {
    local p
    for p in $(jobs -pr); do
        [ "$p" != "$1" ] || return 0
    done
    return 1
}

# group_ours PID: whether the process group that the child PID leads is still there and this
# shell's: led by PID while it runs; once PID has ended, by no one (the number is not given out
# again while a member of the group is left).
group_ours() {
    child_running "$1" || { kill -0 -- "-$1" 2>/dev/null && [ ! -e "/proc/$1" ]; }
}

# signal_own SIGNAL TARGET: sends SIGNAL to TARGET, a child PID or the group -PID it leads, while
# it is still this shell's; to nothing once it has ended.
signal_own() {
    local pid=${2#-}
    if [ "$2" = "$pid" ]; then
        child_running "$pid" || return 0
    else
        group_ours "$pid" || return 0
    fi
    kill "-$1" -- "$2" 2>/dev/null || true
}

# end_processes PID...: ends each child process in turn (empty ones are skipped) and reaps it; one
# that ignores TERM for 5 s is killed outright. A PID written as -PID names the process group it
# leads, which is ended as a whole, with whatever the leader started. A child that has already
# ended is only reaped: nothing is sent to its number.
end_processes() {
    local pid target
    for target in "$@"; do
        [ -n "$target" ] || continue
        pid=${target#-}
        signal_own TERM "$target"
        for _ in $(seq 50); do
            child_running "$pid" || break
            sleep 0.1
        done
        signal_own KILL "$target"
        wait "$pid" 2>/dev/null || true
    done
}

# unmount_documents RUNTIME: takes away the document store that a desktop portal, started by a
# session's bus, mounts in the session's own runtime folder RUNTIME. A portal that ended first
# leaves a mount that cannot even be looked at, so none is looked for: the unmount is tried.
unmount_documents() {
    local mount=$1/doc
    fusermount3 -u -z "$mount" 2>/dev/null || fusermount -u -z "$mount" 2>/dev/null ||
        umount -l "$mount" 2>/dev/null || true
}
