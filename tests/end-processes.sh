# shellcheck shell=bash
# Sourced by the session scripts.
# end_processes PID...: ends each process in turn (empty ones are skipped) and reaps it; one that
# ignores TERM for 5 s is killed outright. A PID written as -PID names the process group it leads,
# which is ended as a whole, with whatever the leader started.
end_processes() {
    local pid target
    for target in "$@"; do
        [ -n "$target" ] || continue
        pid=${target#-}
        kill -- "$target" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL -- "$target" 2>/dev/null || true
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
