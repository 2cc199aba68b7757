#!/usr/bin/env bash
# Runs a command in a private Wayland session: a headless sway with its own runtime folder, and a
# private session bus (tests/session-bus.sh).
#   wayland-session.sh [--screen WxH] [--scale N] [--xwayland] [--keyboard] -- CMD...
# CMD runs as the caller with WAYLAND_DISPLAY, SWAYSOCK and DBUS_SESSION_BUS_ADDRESS set (and
# DISPLAY, sway's Xwayland, with --xwayland), none of the caller's own. sway refuses to run as root,
# so under root it runs as nobody; its clients need not. Windows float at their own size on one
# output of WxH (1920x1080 unless given) and scale N. With --keyboard, one virtual keyboard stays on
# the seat for the whole session: a client then keeps its keyboard while wtype calls come and go,
# each with a keyboard of its own, and loses no key when one leaves. Everything started is ended
# whatever happens, and the script exits with CMD's status. Needs no terminal, no stdin, no HOME
# config.
set -euo pipefail
tests=$(dirname "${BASH_SOURCE[0]}")/..
. "$tests/session-command.sh"
. "$tests/require-tools.sh"
. "$tests/utf8-locale.sh"

usage() {
    echo "usage: $0 [--screen WxH] [--scale N] [--xwayland] [--keyboard] -- CMD..." >&2
    exit 2
}

args=("$@")
screen=1920x1080 scale=1 xwayland=disable keyboard=
while [ $# -gt 0 ]; do
    case $1 in
    --screen)
        [ $# -ge 2 ] || usage
        screen=$2
        shift 2
        ;;
    --scale)
        [ $# -ge 2 ] || usage
        scale=$2
        shift 2
        ;;
    --xwayland)
        xwayland=enable
        shift
        ;;
    --keyboard)
        keyboard=1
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
[[ $scale =~ ^[1-9]$ ]] || usage
[[ $screen =~ ^[0-9]+x[0-9]+$ ]] || usage

require_tools wayland-session sway:sway swaymsg:sway setpriv:util-linux
[ "$xwayland" != enable ] || require_tools wayland-session Xwayland:xwayland xhost:x11-xserver-utils
[ -z "$keyboard" ] || require_tools wayland-session wtype:wtype jq:jq wl-copy:wl-clipboard

# The session's bus comes first: everything of the session runs on it.
on_private_bus "${args[@]}"

# Nothing of a session outside reaches this one.
unset DISPLAY XAUTHORITY WAYLAND_DISPLAY WAYLAND_SOCKET SWAYSOCK I3SOCK
export XDG_SESSION_TYPE=wayland

session=$(mktemp -d "${TMPDIR:-/tmp}/wayland-session.XXXXXX")
# The compositor's folder belongs to the user it runs as; only that user and root can enter it.
as_compositor=()
if [ "$(id -u)" -eq 0 ]; then
    as_compositor=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chmod 711 "$session"
else
    chmod 700 "$session"
fi
compositor=$session/compositor
mkdir -m 700 "$compositor" "$compositor/runtime" "$session/runtime"
[ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$compositor"
sway_pid='' keyboard_pid=''

# sway leads a process group of its own: ending it also ends what it started (Xwayland). The bus
# outlives the session, and with it a desktop portal's document store in the runtime folder.
stop() {
    end_processes "$keyboard_pid" "${sway_pid:+-$sway_pid}"
    unmount_documents "$session/runtime"
    rm -rf "$session"
}
ends_with stop

fail() {
    echo "wayland-session: $*" >&2
    exit 1
}

# Once its outputs are up, sway runs the exec lines; the first writes what clients need to know.
# Xwayland lets only its own user in: the caller's clients are let in too.
cat >"$compositor/ready.sh" <<'EOF'
[ -z "${DISPLAY-}" ] || xhost "+si:localuser:$2" >/dev/null || exit 1
printf '%s\n' "$WAYLAND_DISPLAY" "$SWAYSOCK" "${DISPLAY-}" >"$1.part" && mv "$1.part" "$1"
EOF
cat >"$compositor/config" <<EOF
output HEADLESS-1 resolution $screen position 0 0 scale $scale
for_window [title=".*"] floating enable
focus_follows_mouse no
xwayland $xwayland
exec sh $compositor/ready.sh $compositor/ready $(id -un)
EOF
[ "$(id -u)" -ne 0 ] || chown 65534:65534 "$compositor/ready.sh" "$compositor/config"

HOME=$compositor XDG_RUNTIME_DIR=$compositor/runtime XDG_CONFIG_HOME=$compositor \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    setsid "${as_compositor[@]}" sway -c "$compositor/config" \
    </dev/null >"$compositor/sway.log" 2>&1 &
sway_pid=$!
await "$sway_pid" "$compositor/sway.log" sway test -f "$compositor/ready"
{
    read -r wayland_display
    read -r swaysock
    read -r display
} <"$compositor/ready"

# Clients name the compositor's socket by its full path and keep their own runtime folder.
export XDG_RUNTIME_DIR=$session/runtime
export WAYLAND_DISPLAY=$compositor/runtime/$wayland_display SWAYSOCK=$swaysock
if [ "$xwayland" = enable ]; then
    [ -n "$display" ] || fail "sway named no Xwayland display"
    export DISPLAY=$display
fi

if [ -n "$keyboard" ]; then
    keyboards() {
        swaymsg -t get_inputs -r 2>/dev/null | jq '[.[] | select(.type == "keyboard")] | length' ||
            echo 0
    }
    wtype -s 360000000 </dev/null >"$session/wtype.log" 2>&1 &
    keyboard_pid=$!
    has_keyboard() { [ "$(keyboards)" -gt 0 ]; }
    await "$keyboard_pid" "$session/wtype.log" "wtype's virtual keyboard" has_keyboard
fi

run_command "$@"
