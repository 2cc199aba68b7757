#!/usr/bin/env bash
# Runs a command with a Wine prefix of its own in a private X session (x-session.sh: Xvfb and
# openbox). The prefix is made for the command, with Arial and Courier New, which Wine lacks,
# replaced by their metric twins Liberation Sans and Liberation Mono; afterwards its wineserver,
# with every process still running in it, is ended and the prefix removed.
#   wine-session.sh [--screen WxH] [--dpi N] [--dlls DIR]... [--show FILE] -- CMD...
# CMD runs with WINEPREFIX set and with the DLL folders on WINEPATH; --dpi sets Wine's screen
# resolution (96 unless given); --show prints FILE, a report that CMD writes, once CMD has ended.
# Exits with CMD's status.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../require-tools.sh"
. "$here/../session-command.sh"

usage() {
    echo "usage: $0 [--screen WxH] [--dpi N] [--dlls DIR]... [--show FILE] -- CMD..." >&2
    exit 2
}

screen=1920x1080 dpi=96 dlls=() show='' inside=0
while [ $# -gt 0 ]; do
    case $1 in
    --screen | --dpi | --dlls | --show)
        [ $# -ge 2 ] || usage
        case $1 in
        --screen) screen=$2 ;;
        --dpi) dpi=$2 ;;
        --dlls) dlls+=("$2") ;;
        --show) show=$2 ;;
        esac
        shift 2
        ;;
    --inside-session)
        inside=1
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
[[ $dpi =~ ^[0-9]+$ ]] || usage

if [ "$inside" -eq 0 ]; then
    args=(--dpi "$dpi" --show "$show")
    for dir in ${dlls[@]+"${dlls[@]}"}; do
        args+=(--dlls "$dir")
    done
    # Without address-space randomization. Debian's Wine loader has no preloader to reserve the
    # fixed address of Windows' shared user data, and the kernel places the loader's heap at
    # random over about 1 GiB above it, once in some thousand starts right there; that process
    # then dies at once with "failed to map the shared user data: c0000018".
    exec "$here/../x11/x-session.sh" --screen "$screen" -- \
        setarch -R "$here/wine-session.sh" --inside-session "${args[@]}" -- "$@"
fi

# Debian unstable's Wine (10.0~repack-12, 2026-12-24) puts no wineserver on PATH, only its manual
# page; wine itself runs the one beside its libraries, and so does this script then.
if ! command -v wineserver >/dev/null; then
    for server in /usr/lib/wine/wineserver /usr/lib/*-linux-gnu/wine/wineserver; do
        [ -x "$server" ] && { PATH=$PATH:${server%/*}; break; }
    done
fi
require_tools wine-session wine:wine wineserver:wine

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/wine-prefix.XXXXXX")
export WINEPREFIX
# No Mono or Gecko to offer to download, and no menu entries or file associations for the
# user's desktop from what the command installs.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEDEBUG=${WINEDEBUG:--all}
winepath=''
for dir in ${dlls[@]+"${dlls[@]}"}; do
    winepath+="${winepath:+;}Z:${dir//\//\\}"
done
export WINEPATH=$winepath

# Once the command has ended: its report, then every process of this prefix and its server.
[ -z "$show" ] || rm -f "$show"
stop() {
    [ -z "$show" ] || [ ! -f "$show" ] || cat "$show"
    wineserver -k 2>/dev/null || true
    timeout 30 wineserver -w 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
ends_with stop

# One server for the whole command, so that no process of it ever meets a server that is
# shutting down after the previous one ended.
wineserver -p
wineboot --init >"$WINEPREFIX/wineboot.log" 2>&1 ||
    { cat "$WINEPREFIX/wineboot.log" >&2; echo "wine-session: wineboot failed" >&2; exit 1; }
printf '%s\r\n' 'REGEDIT4' '' \
    '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
    '"Arial"="Liberation Sans"' '"Courier New"="Liberation Mono"' '' \
    '[HKEY_CURRENT_USER\Control Panel\Desktop]' "\"LogPixels\"=dword:$(printf '%08x' "$dpi")" \
    >"$WINEPREFIX/session.reg"
wine regedit /S "$WINEPREFIX/session.reg" ||
    { echo "wine-session: could not set the fonts and the resolution" >&2; exit 1; }
# Wine 10 reads the resolution once, as its desktop starts (Wine 8 in each program): any other than
# the default takes a new start.
if [ "$dpi" -ne 96 ]; then
    wineserver -k
    wineserver -w
    wineserver -p
fi

run_command "$@"
