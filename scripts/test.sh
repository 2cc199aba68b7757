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

# Read by sanitized programs only.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# Configures the build folder DIR with the CMake options given, builds it and runs its tests.
#   pass NAME DIR OPTION...
pass() {
    local name=$1 dir=$root/$2
    shift 2
    step "configure ($name)" cmake -S "$root" -B "$dir" -DCUBEROOT_WERROR=ON "$@"
    step "build ($name)" cmake --build "$dir" --parallel "$jobs"
    step "tests ($name)" ctest --test-dir "$dir" --output-on-failure --parallel "$jobs"
}

pass gcc build -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release
pass sanitizers build-sanitize -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCUBEROOT_SANITIZE=ON -DCUBEROOT_BUILD_BENCH=OFF
pass clang build-clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release

# The Windows build, cross-compiled, and its suites under Wine.
[ "$windows" -eq 0 ] || step "Windows build and tests" "$root/scripts/windows.sh" --test
echo "all tests passed"
