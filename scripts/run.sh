#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/packages.sh"

install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"
step "configure" cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release
step "build" cmake --build "$root/build" --parallel
app="$root/build/ui/cuberoot-tester"
[ -x "$app" ] || { echo "error: the build made no $app" >&2; exit 1; }
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] ||
    { echo "error: no desktop session (DISPLAY is not set); the program is at $app" >&2; exit 1; }
exec "$app"
