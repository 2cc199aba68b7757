#!/usr/bin/env bash
# Runs a command with a private D-Bus session bus, as a desktop session gives its programs, and
# ends the bus afterwards. With --none the command runs with no session bus to reach: none at
# $XDG_RUNTIME_DIR/bus, and none that libdbus could autolaunch.
#   session-bus.sh [--none] -- CMD...
# Exits with CMD's status.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/session-command.sh"
. "$(dirname "${BASH_SOURCE[0]}")/require-tools.sh"

usage() {
    echo "usage: $0 [--none] -- CMD..." >&2
    exit 2
}

fail() {
    echo "session-bus: $*" >&2
    exit 1
}

none=false
while [ $# -gt 0 ]; do
    case $1 in
    --none)
        none=true
        shift
        ;;
    --)
        shift
        break
        ;;
    *) usage ;;
    esac
done
[ $# -gt 0 ] || usage

unset DBUS_SESSION_BUS_ADDRESS DBUS_SESSION_BUS_PID DBUS_SESSION_BUS_WINDOWID \
    DBUS_STARTER_ADDRESS DBUS_STARTER_BUS_TYPE

work=$(mktemp -d "${TMPDIR:-/tmp}/session-bus.XXXXXX")
chmod 700 "$work"
bus_pid=''

stop() {
    end_processes "$bus_pid"
    unmount_documents "$work/runtime"
    rm -rf "$work"
}
ends_with stop

if $none; then
    # With no address set, libdbus tries $XDG_RUNTIME_DIR/bus, then has dbus-launch (dbus-x11)
    # start a bus for the X display. An address that names a socket nobody listens on is a bus
    # that is down: connecting fails, and nothing is launched in its place.
    mkdir -m 700 "$work/runtime"
    export XDG_RUNTIME_DIR=$work/runtime DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus
else
    require_tools session-bus dbus-daemon:dbus
    # What the bus starts gets a runtime folder of the bus's own where none is set: the desktop's
    # document portal, which Qt 6.8's programs have the bus start, mounts its store there, and
    # would mount it in the user's cache folder instead, beyond this script's end.
    if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
        mkdir -m 700 "$work/runtime"
        export XDG_RUNTIME_DIR=$work/runtime
    fi
    # The bus writes its address to the pipe once it accepts connections.
    mkfifo "$work/address"
    dbus-daemon --session --nofork --nopidfile --address="unix:dir=$work" --print-address=3 \
        3>"$work/address" </dev/null >"$work/bus.log" 2>&1 &
    bus_pid=$!
    address=''
    read -r -t 60 address <"$work/address" || true
    if [[ $address != unix:* ]]; then
        cat "$work/bus.log" >&2
        fail "dbus-daemon did not start"
    fi
    export DBUS_SESSION_BUS_ADDRESS=$address
fi

run_command "$@"
