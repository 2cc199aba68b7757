#!/usr/bin/env bash
# Makes the README's screenshots of the built program in a private X session: the window after
# GO with 999999999, at scale factor 1 and 2. Writes docs/screenshot.png and docs/screenshot-2x.png.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/packages.sh"
install_missing imagemagick xvfb xauth openbox xdotool x11-utils fonts-liberation
app="$root/build/ui/cuberoot-tester"
[ -x "$app" ] || { echo "error: build the program first ($app is missing)" >&2; exit 1; }
mkdir -p "$root/docs"

shoot() {
    local scale=$1 out=$2
    QT_SCALE_FACTOR=$scale "$root/tests/x11/x-session.sh" --screen 2560x1440 -- bash -c '
        set -euo pipefail
        "$1" & pid=$!
        wid=$(timeout 20 xdotool search --sync --onlyvisible --name "Integer cube root  tester" | head -1)
        xdotool windowactivate --sync "$wid"
        xdotool type --delay 40 999999999
        xdotool key Tab Return
        sleep 0.5
        import -frame -window "$wid" "$2"
        xdotool key alt+F4
        wait "$pid"
    ' shoot "$app" "$out"
    echo "wrote $out"
}

shoot 1 "$root/docs/screenshot.png"
shoot 2 "$root/docs/screenshot-2x.png"
