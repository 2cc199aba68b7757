#!/usr/bin/env bash
# Runs a command in a private GNOME session of Mutter, with its own runtime folder, home and
# session bus (tests/session-bus.sh), on which Mutter offers its remote desktop interface.
#   mutter-session.sh [--screen WxH] [--xwayland | --x11] [--keyboard] -- CMD...
# By default Mutter runs headless as a Wayland compositor on one virtual monitor of WxH (1024x768
# unless given); with --xwayland, with its Xwayland as well; with --x11, as the X window manager
# of a private Xvfb. CMD runs as the caller with WAYLAND_DISPLAY (Wayland), DISPLAY (Xwayland or
# X), DBUS_SESSION_BUS_ADDRESS and XDG_CURRENT_DESKTOP=GNOME set, none of the caller's own, and
# MUTTER_SESSION_PID naming Mutter (with --x11, X_SESSION_SERVER_PID naming Xvfb as well), so
# that a test can end it. With --keyboard, a remote desktop
# session of remote-input.py stays for the whole session, so that the seat keeps a keyboard and a
# pointer while the calls of remote-input.py come and go. Everything started is ended
# whatever happens, and the script exits with CMD's status. Needs no terminal, stdin or GPU.
set -euo pipefail
tests=$(dirname "${BASH_SOURCE[0]}")/..
. "$tests/session-command.sh"
. "$tests/require-tools.sh"
. "$tests/utf8-locale.sh"

usage() {
    echo "usage: $0 [--screen WxH] [--xwayland | --x11] [--keyboard] -- CMD..." >&2
    exit 2
}

fail() {
    echo "mutter-session: $*" >&2
    exit 1
}

args=("$@")
screen=1024x768 mode=wayland keyboard=
while [ $# -gt 0 ]; do
    case $1 in
    --screen)
        [ $# -ge 2 ] || usage
        screen=$2
        shift 2
        ;;
    --wayland | --xwayland | --x11)
        mode=${1#--}
        shift
        ;;
    --keyboard)
        keyboard=--keyboard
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
[[ $screen =~ ^[0-9]+x[0-9]+$ ]] || usage

# First the session's folder and a bus of its own, which what the bus starts inherits.
make_session() {
    require_tools mutter-session mutter:mutter dbus-send:dbus
    [ "$mode" != x11 ] || require_tools mutter-session Xvfb:xvfb xprop:x11-utils
    [ "$mode" != xwayland ] || require_tools mutter-session Xwayland:xwayland
    # Nothing of a session outside reaches this one; what the bus starts inherits this.
    unset DISPLAY XAUTHORITY WAYLAND_DISPLAY WAYLAND_SOCKET
    session=$(mktemp -d "${TMPDIR:-/tmp}/mutter-session.XXXXXX")
    chmod 700 "$session"
    mkdir -m 700 "$session/runtime" "$session/home"
    # A portal the bus starts may mount its document store in the runtime folder.
    cleanup() {
        unmount_documents "$session/runtime"
        rm -rf "$session"
    }
    ends_with cleanup
    export XDG_RUNTIME_DIR=$session/runtime HOME=$session/home \
        XDG_CONFIG_HOME=$session/home/.config XDG_CACHE_HOME=$session/home/.cache \
        XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome \
        MUTTER_SESSION_DIR=$session
}
on_private_bus --first make_session "${args[@]}"

session=${MUTTER_SESSION_DIR:?}
mutter_pid='' xvfb_pid='' keyboard_pid=''
# Mutter leads a process group of its own: ending it also ends what it started (Xwayland).
stop() {
    end_processes "$keyboard_pid" "${mutter_pid:+-$mutter_pid}" "$xvfb_pid"
}
ends_with stop

log=$session/mutter.log
if [ "$mode" = x11 ]; then
    mkfifo "$session/displayfd"
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$session/displayfd" \
        </dev/null >"$session/xvfb.log" 2>&1 &
    xvfb_pid=$!
    number=''
    read -r -t 60 number <"$session/displayfd" || true
    [ -n "$number" ] || { cat "$session/xvfb.log" >&2; fail "Xvfb did not start"; }
    export DISPLAY=:$number
    setsid mutter --x11 --replace --sm-disable </dev/null >"$log" 2>&1 &
    mutter_pid=$!
    # Mutter manages the screen once it names itself on the root window.
    await "$mutter_pid" "$log" mutter window_manager_up
else
    # Mutter runs the command it is given once it is up, with its displays set; that one writes
    # them (and Xwayland's key) for the clients here and stays until the session ends.
    ready=$session/ready
    x11=(--no-x11)
    [ "$mode" != xwayland ] || x11=()
    setsid mutter --headless --virtual-monitor "$screen" --wayland-display mutter-0 "${x11[@]}" \
        -- sh -c 'printf "%s\n" "$WAYLAND_DISPLAY" "${DISPLAY-}" "${XAUTHORITY-}" >"$1.part" && mv "$1.part" "$1" &&
                  exec sleep 2147483647' sh "$ready" </dev/null >"$log" 2>&1 &
    mutter_pid=$!
    await "$mutter_pid" "$log" mutter test -f "$ready"
    {
        read -r wayland_display
        read -r display
        read -r xauthority
    } <"$ready"
    export WAYLAND_DISPLAY=$XDG_RUNTIME_DIR/$wayland_display
    if [ "$mode" = xwayland ]; then
        [ -n "$display" ] || fail "mutter named no Xwayland display"
        export DISPLAY=$display
        [ -z "$xauthority" ] || export XAUTHORITY=$xauthority
    fi
fi
# What the bus starts from now on, the desktop portal and its GTK backend among them, reaches
# the session's displays, as in a GNOME session: the portal tells Qt's title bar its buttons.
environment=()
for name in WAYLAND_DISPLAY DISPLAY XAUTHORITY XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP; do
    [ -z "${!name:-}" ] || environment+=("$name,${!name}")
done
dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.UpdateActivationEnvironment \
    "dict:string:string:$(IFS=,; echo "${environment[*]}")" >/dev/null ||
    fail "could not pass the displays on to the session bus"
if [ -n "$keyboard" ]; then
    "$(dirname "${BASH_SOURCE[0]}")/remote-input.py" --hold "$session/keyboard" \
        </dev/null >"$session/keyboard.log" 2>&1 &
    keyboard_pid=$!
    await "$keyboard_pid" "$session/keyboard.log" "the lasting remote desktop session" \
        test -s "$session/keyboard"
fi
export MUTTER_SESSION_PID=$mutter_pid XDG_SESSION_TYPE=wayland
[ "$mode" != x11 ] || export XDG_SESSION_TYPE=x11 X_SESSION_SERVER_PID=$xvfb_pid

run_command "$@"
