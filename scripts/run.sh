#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/packages.sh"

install_missing "${PROGRAM_BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"
jobs=$(nproc 2>/dev/null || echo 2)
# The release preset: the program alone, no tests or benchmarks; presets are read from the
# working folder.
cd "$root" || exit 1
step "configure" cmake --preset release
step "build" cmake --build --preset release --parallel "$jobs"
app="$root/build-release/ui/cuberoot-tester"
[ -x "$app" ] || { echo "error: the build made no $app" >&2; exit 1; }
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] ||
    { echo "error: no desktop session (DISPLAY is not set); the program is at $app" >&2; exit 1; }
exec "$app"
