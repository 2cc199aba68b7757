#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs the whole suite, then builds
# and runs it again under AddressSanitizer and UndefinedBehaviorSanitizer (no recovery).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/packages.sh"

install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
jobs=$(nproc 2>/dev/null || echo 2)

step "configure" cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DCUBEROOT_WERROR=ON
step "build" cmake --build "$root/build" --parallel "$jobs"
step "tests" ctest --test-dir "$root/build" --output-on-failure --parallel "$jobs"

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
step "configure (sanitizers)" cmake -S "$root" -B "$root/build-sanitize" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCUBEROOT_WERROR=ON -DCUBEROOT_SANITIZE=ON \
    -DCUBEROOT_BUILD_BENCH=OFF
step "build (sanitizers)" cmake --build "$root/build-sanitize" --parallel "$jobs"
step "tests (sanitizers)" ctest --test-dir "$root/build-sanitize" --output-on-failure \
    --parallel "$jobs"

# The Windows build, cross-compiled, and its suites under Wine.
step "Windows build and tests" "$root/scripts/windows.sh" --test

echo "all tests passed"
