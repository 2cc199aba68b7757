#!/usr/bin/env bash
# Runs a command in a private X session: its own Xvfb on a free display, managed by openbox
# unless --no-window-manager, and its own D-Bus session bus (none to reach with --no-bus).
#   x-session.sh [--screen WxH] [--no-window-manager] [--no-bus] -- CMD...
# CMD runs with DISPLAY, XAUTHORITY and DBUS_SESSION_BUS_ADDRESS set, X_SESSION_SERVER_PID naming
# the server's process, a new cache folder (XDG_CACHE_HOME), and no Wayland display; the server, the window manager and the bus are ended
# whatever happens, and the script exits with CMD's status. Needs no terminal, no stdin, no HOME
# config.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../session-command.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../require-tools.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../utf8-locale.sh"

usage() {
    echo "usage: $0 [--screen WxH] [--no-window-manager] [--no-bus] -- CMD..." >&2
    exit 2
}

args=("$@")
screen=1920x1080 wm=1
bus=()
while [ $# -gt 0 ]; do
    case $1 in
    --screen)
        [ $# -ge 2 ] || usage
        screen=$2
        shift 2
        ;;
    --screen=*)
        screen=${1#*=}
        shift
        ;;
    --no-window-manager)
        wm=''
        shift
        ;;
    --no-bus)
        bus=(--none)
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

require_tools x-session Xvfb:xvfb xauth:xauth mcookie:util-linux openbox:openbox xprop:x11-utils \
    xdotool:xdotool

# The session's bus comes first: everything of the session runs on it.
on_private_bus "${bus[@]}" "${args[@]}"

# A Wayland session outside must not draw Qt's programs away from this X server.
unset WAYLAND_DISPLAY WAYLAND_SOCKET XDG_SESSION_TYPE

session=$(mktemp -d "${TMPDIR:-/tmp}/x-session.XXXXXX")
chmod 700 "$session"
xvfb_pid='' wm_pid=''

stop() {
    end_processes "$wm_pid" "$xvfb_pid"
    rm -rf "$session"
}
ends_with stop

fail() {
    echo "x-session: $*" >&2
    exit 1
}

# Every cookie in the server's file is accepted whatever display it names; the client's entry
# must name the display, which is known only once the server is up.
export XAUTHORITY=$session/Xauthority
cookie=$(mcookie)
: >"$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add :0 MIT-MAGIC-COOKIE-1 "$cookie"

# The server picks a free display and writes its number to the pipe once it accepts clients.
mkfifo "$session/displayfd"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -dpi 96 -nolisten tcp -noreset -auth "$XAUTHORITY" \
    3>"$session/displayfd" </dev/null >"$session/xvfb.log" 2>&1 &
xvfb_pid=$!
display=''
read -r -t 60 display <"$session/displayfd" || true
if ! [[ $display =~ ^[0-9]+$ ]]; then
    cat "$session/xvfb.log" >&2
    fail "Xvfb did not start"
fi
export DISPLAY=:$display X_SESSION_SERVER_PID=$xvfb_pid
xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"

# The first synthetic key switches the core keyboard to the keymap of the XTEST device, and every
# client is told the keymap changed: openbox then drops and retakes its key bindings, and a key
# pressed meanwhile goes to the focused window instead. Switch now, before any client is there.
xdotool key Shift_L || fail "xdotool cannot send keys"

# Empty XDG folders keep any user's openbox set-up out; the system default binds Alt+F4 to close.
# The cache is the command's too, new as a new user's: what a program keeps there (the window's
# frame) is the session's own.
mkdir -m 700 "$session/runtime" "$session/config" "$session/cache" "$session/data"
export XDG_RUNTIME_DIR=$session/runtime XDG_CACHE_HOME=$session/cache
if [ -n "$wm" ]; then
    XDG_CONFIG_HOME=$session/config XDG_CACHE_HOME=$session/cache XDG_DATA_HOME=$session/data \
        openbox --sm-disable </dev/null >"$session/openbox.log" 2>&1 &
    wm_pid=$!

    await "$wm_pid" "$session/openbox.log" openbox window_manager_up
fi

run_command "$@"
