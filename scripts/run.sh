#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/packages.sh"

install_missing "${BUILD_PACKAGES[@]}"
step "configure" cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release
step "build" cmake --build "$root/build" --parallel
app="$root/build/ui/cuberoot-tester"
if [ ! -x "$app" ]; then
    echo "built; the program's window is not part of the build yet"
    exit 0
fi
exec "$app"
