#!/usr/bin/env bash
# Fuzzes with a libFuzzer target from a new work folder, seeded by the committed corpus and the
# regression inputs, which it only reads: what libFuzzer finds and keeps goes into the work folder,
# an input that breaks a promise as WORK/crash-*.
#   fuzz.sh FUZZER WORK SEEDS... -- LIBFUZZER-OPTIONS...
set -uo pipefail
fuzzer=$1 work=$2
shift 2
seeds=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    seeds+=("$1")
    shift
done
[ $# -gt 0 ] && shift
rm -rf "$work" && mkdir -p "$work/corpus" || exit 1
exec "$fuzzer" -artifact_prefix="$work/" "$@" "$work/corpus" "${seeds[@]}"
