#!/usr/bin/env bash
# Makes the README's screenshots of the built program in a private X session: the window after
# GO with 999999999, at scale factor 1 and 2. Writes docs/screenshot.png and docs/screenshot-2x.png.
# With --plasma, instead the window as KDE Plasma shows it, after GO with -99999999, in Breeze and
# in Breeze Dark side by side: each in a private KWin session nested in Xvfb, the focus in the
# field. Writes docs/screenshot-plasma.png.
#   screenshot.sh [--plasma]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/packages.sh"
install_missing imagemagick xvfb xauth openbox xdotool x11-utils fonts-liberation
app="$root/build/ui/cuberoot-tester"
[ -x "$app" ] || { echo "error: build the gcc preset first ($app is missing)" >&2; exit 1; }
mkdir -p "$root/docs"

# shoot_plasma COLORS OUT: the window in a KWin session of 640x400 nested in its own Xvfb, cut
# to the window with a margin.
shoot_plasma() {
    local colors=$1 out=$2 work xvfb
    work=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 640x400x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    for _ in $(seq 100); do grep -q '^[0-9]' "$work/display" 2>/dev/null && break; sleep 0.1; done
    "$root/tests/wayland/kwin/kwin-session.sh" --tools "$root/build/tests/wayland/kwin" \
        --screen 640x400 --colors "$colors" --nested ":$(head -n1 "$work/display")" -- bash -c '
        set -euo pipefail
        env -u QT_QPA_PLATFORM "$1" & pid=$!
        frame() {
            "$KWIN_SCRIPT" "report(windows().filter(w => w.pid == $pid).map(describe))" |
                jq -r ".[0].frame | \"\(.width)x\(.height)+\(.x)+\(.y)\""
        }
        for _ in $(seq 100); do [[ $(frame) =~ ^[0-9] ]] && break; sleep 0.1; done
        sleep 1
        "$KWIN_INPUT" type -99999999
        "$KWIN_INPUT" key Tab Return shift+Tab
        sleep 1
        area=$(frame)
        import -display "$2" -window root -crop "$area" +repage "$3"
        kill "$pid"
    ' shoot "$app" ":$(head -n1 "$work/display")" "$work/window.png"
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null || true
    convert "$work/window.png" -bordercolor '#7f7f7f' -border 1 -bordercolor white -border 12 "$out"
    rm -rf "$work"
}

if [ "${1:-}" = --plasma ]; then
    install_missing jq kwin-wayland kwin-style-breeze plasma-integration kde-style-breeze
    tmp=$(mktemp -d)
    shoot_plasma BreezeLight "$tmp/light.png"
    shoot_plasma BreezeDark "$tmp/dark.png"
    convert "$tmp/light.png" "$tmp/dark.png" +append -strip -define png:compression-level=9 \
        "$root/docs/screenshot-plasma.png"
    rm -rf "$tmp"
    echo "wrote $root/docs/screenshot-plasma.png"
    exit 0
fi

shoot() {
    local scale=$1 out=$2
    QT_SCALE_FACTOR=$scale "$root/tests/x11/x-session.sh" --screen 2560x1440 -- bash -c '
        set -euo pipefail
        "$1" & pid=$!
        wid=$(timeout 20 xdotool search --sync --onlyvisible --name "^$3\$" | head -1)
        xdotool windowactivate --sync "$wid"
        xdotool type --delay 40 999999999
        xdotool key Tab Return
        sleep 0.5
        import -frame -window "$wid" "$2"
        xdotool key alt+F4
        wait "$pid"
    ' shoot "$app" "$out" "$(<"$root/tests/window-title.txt")"
    echo "wrote $out"
}

shoot 1 "$root/docs/screenshot.png"
shoot 2 "$root/docs/screenshot-2x.png"
