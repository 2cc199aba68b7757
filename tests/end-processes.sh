# Sourced by the session scripts.
# end_processes PID...: ends each process in turn (empty ones are skipped) and reaps it; one that
# ignores TERM for 5 s is killed outright.
end_processes() {
    local pid
    for pid in "$@"; do
        [ -n "$pid" ] || continue
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
