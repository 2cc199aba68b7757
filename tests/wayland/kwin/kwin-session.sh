#!/usr/bin/env bash
# Runs a command in a private KDE Plasma session of KWin: a headless kwin_wayland (--virtual) with
# its own runtime folder, configuration and session bus (tests/session-bus.sh), as Plasma starts
# its programs: XDG_CURRENT_DESKTOP=KDE, and the KDE platform theme where Qt has one.
#   kwin-session.sh --tools DIR [--screen WxH] [--xwayland] [--colors SCHEME] [--nested DISPLAY]
#                   -- CMD...
# CMD runs as the caller with WAYLAND_DISPLAY and DBUS_SESSION_BUS_ADDRESS set (and DISPLAY,
# KWin's Xwayland, with --xwayland), none of the caller's own, KWIN_SESSION_PID naming KWin's
# process, and a configuration folder of its own (XDG_CONFIG_HOME), new, as a new user has:
# Breeze, or Breeze Dark with --colors BreezeDark. KWin's one output is WxH (1920x1080 unless
# given); with --nested, it is a window on the X server DISPLAY instead, whose picture shows what
# KWin draws. Input comes from kwin_input, which KWin takes from any client here
# (KWIN_WAYLAND_NO_PERMISSION_CHECKS=1), and kwin_script asks KWin about its windows: both from
# DIR, and named to CMD by KWIN_INPUT and KWIN_SCRIPT. Everything
# started is ended whatever happens, and the script exits with CMD's status. Needs no terminal, no
# stdin, no HOME config.
set -euo pipefail
tests=$(dirname "${BASH_SOURCE[0]}")/../..
. "$tests/session-command.sh"
. "$tests/require-tools.sh"
. "$tests/utf8-locale.sh"

usage() {
    echo "usage: $0 --tools DIR [--screen WxH] [--xwayland] [--colors SCHEME] [--nested DISPLAY]" \
        "-- CMD..." >&2
    exit 2
}

args=("$@")
screen=1920x1080 colors='' tools='' nested=''
xwayland=()
while [ $# -gt 0 ]; do
    case $1 in
    --tools)
        [ $# -ge 2 ] || usage
        tools=$2
        shift 2
        ;;
    --screen)
        [ $# -ge 2 ] || usage
        screen=$2
        shift 2
        ;;
    --xwayland)
        xwayland=(--xwayland)
        shift
        ;;
    --colors)
        [ $# -ge 2 ] || usage
        colors=$2
        shift 2
        ;;
    --nested)
        [ $# -ge 2 ] || usage
        nested=$2
        shift 2
        ;;
    --)
        shift
        break
        ;;
    *) usage ;;
    esac
done
[ $# -gt 0 ] && [ -x "$tools/kwin_input" ] && [ -x "$tools/kwin_script" ] || usage
export KWIN_INPUT=$tools/kwin_input KWIN_SCRIPT=$tools/kwin_script
[[ $screen =~ ^([0-9]+)x([0-9]+)$ ]] || usage
width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]}
[[ -z $colors || $colors =~ ^[A-Za-z]+$ ]] || usage

require_tools kwin-session kwin_wayland:kwin-wayland
[ ${#xwayland[@]} -eq 0 ] || require_tools kwin-session Xwayland:xwayland

# KWin registers on the session bus that its clients use: first a bus of its own, with the
# session's own home and runtime folder, which what the bus starts (a desktop portal) works in.
make_session() {
    session=$(mktemp -d "${TMPDIR:-/tmp}/kwin-session.XXXXXX")
    chmod 700 "$session"
    mkdir -m 700 "$session/runtime" "$session/config" "$session/home"
    cleanup() {
        unmount_documents "$session/runtime"
        rm -rf "$session"
    }
    ends_with cleanup
    export HOME=$session/home XDG_CONFIG_HOME=$session/config XDG_RUNTIME_DIR=$session/runtime \
        KWIN_SESSION_DIR=$session
}
on_private_bus --first make_session "${args[@]}"

# Nothing of a session outside reaches this one.
output=(--virtual)
[ -z "$nested" ] || output=(--x11-display "$nested")
unset DISPLAY XAUTHORITY WAYLAND_DISPLAY WAYLAND_SOCKET SWAYSOCK I3SOCK QT_QPA_PLATFORMTHEME
export XDG_SESSION_TYPE=wayland

session=${KWIN_SESSION_DIR:?}
unset KWIN_SESSION_DIR
kwin_pid='' input_pid=''

stop() {
    end_processes "$input_pid" "${kwin_pid:+-$kwin_pid}"
}
ends_with stop

fail() {
    echo "kwin-session: $*" >&2
    exit 1
}

# Plasma's own session says which desktop it is; Qt then picks the KDE platform theme, where Qt
# has one (plasma-integration), and with it Breeze and the desktop's fonts and colours.
# kwin_wayland carries a file capability (CAP_SYS_RESOURCE, to raise its limit of open files);
# where the capability cannot be granted, as in a container, the kernel refuses to start it at
# all. Its copy has none, and needs none here.
kwin=$session/kwin_wayland
cp "$(command -v kwin_wayland)" "$kwin"
version=$("$kwin" --version 2>/dev/null | sed -n 's/^kwin \([0-9]*\)\..*/\1/p') || true
export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=${version:-6}
export HOME=$session/home XDG_CONFIG_HOME=$session/config XDG_RUNTIME_DIR=$session/runtime
# KWin 6.7 asks the user, in a window of its own, before an X client's emulated input (xdotool's
# XTEST) reaches its Xwayland; the session's input is the test's.
printf '[Xwayland]\nXwaylandEisNoPrompt=true\n' >"$session/config/kwinrc"
if [ -n "$colors" ]; then
    printf '[General]\nColorScheme=%s\n' "$colors" >"$session/config/kdeglobals"
fi

# Once its output is up, KWin starts the programs it is given; the first writes what clients
# need to know.
printf '%s\n' 'printf "%s\n" "$WAYLAND_DISPLAY" "${DISPLAY-}" >"$1.part" && mv "$1.part" "$1"' \
    >"$session/ready.sh"
# KWin's Xwayland listens in the X servers' socket folder, which a desktop machine makes when it
# starts (x11-common) and KWin does not make.
[ ${#xwayland[@]} -eq 0 ] || [ -d /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix ||
    fail "cannot make /tmp/.X11-unix"
env -u QT_QPA_PLATFORM KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
    setsid "$kwin" "${output[@]}" --no-lockscreen --no-global-shortcuts "${xwayland[@]}" \
    --socket kwin-session --width "$width" --height "$height" \
    "sh $session/ready.sh $session/ready" </dev/null >"$session/kwin.log" 2>&1 &
kwin_pid=$!
await "$kwin_pid" "$session/kwin.log" kwin_wayland test -f "$session/ready"
{
    read -r wayland_display
    read -r display
} <"$session/ready"
export WAYLAND_DISPLAY=$session/runtime/$wayland_display KWIN_SESSION_PID=$kwin_pid
if [ ${#xwayland[@]} -gt 0 ]; then
    [ -n "$display" ] || fail "KWin named no Xwayland display"
    export DISPLAY=$display
fi

# KWin's fake keyboard and pointer stay on the seat for the whole session.
"$KWIN_INPUT" hold </dev/null >"$session/input.log" 2>&1 &
input_pid=$!
await "$input_pid" "$session/input.log" "KWin's fake input" grep -qx ready "$session/input.log"

run_command "$@"
