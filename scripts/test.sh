#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole suite in passes, warnings as errors: with
# GCC; with GCC under AddressSanitizer and UndefinedBehaviorSanitizer (no recovery); with clang.
# Then, unless --linux, builds the program for Windows and runs its suites under Wine
# (scripts/windows.sh --test). Stops at the first step that fails and names it.
#   test.sh [--linux]
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/packages.sh"

windows=1
case ${1:-} in
'') ;;
--linux) windows=0 ;;
*)
    echo "usage: $0 [--linux]" >&2
    exit 2
    ;;
esac

install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
jobs=$(nproc 2>/dev/null || echo 2)

# Configures, builds and tests the pass NAME, as CMakePresets.json defines it: the build folder,
# the compiler and the options of each, the sanitizers' environment for theirs. Configured
# afresh: a cache left by another compiler would be deleted on the way, and the preset's options
# with it.
#   pass NAME
pass() {
    local name=$1
    step "configure ($name)" cmake --preset "$name" --fresh
    step "build ($name)" cmake --build --preset "$name" --parallel "$jobs"
    step "tests ($name)" ctest --preset "$name" --parallel "$jobs"
}

# The presets are read from the working folder.
cd "$root" || exit 1
pass gcc
pass sanitizers
pass clang

# The Windows build, cross-compiled, and its suites under Wine.
[ "$windows" -eq 0 ] || step "Windows build and tests" "$root/scripts/windows.sh" --test
echo "all tests passed"
