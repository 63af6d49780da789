#!/usr/bin/env bash
# Builds the frame fuzzer with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs it.
#   ./fuzz/run.sh                 10 million executions from the kept corpus
#   ./fuzz/run.sh -runs=1000      any libFuzzer options instead
#   ./fuzz/run.sh merge           fold what a run found into the kept corpus
#                                 (only inputs that add coverage)
# A run reads fuzz/corpus and writes new inputs to build-fuzz/corpus; crashes
# land in build-fuzz/ as crash-*.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/build-fuzz"
CC=clang CXX=clang++ cmake -S "$top" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKT40_WITH_QT=OFF -DKT40_BUILD_TESTS=OFF -DKT40_BUILD_BENCH=OFF \
  -DKT40_SANITIZE=address,undefined -DKT40_FUZZ=ON >/dev/null
cmake --build "$out" --target fuzz_link
mkdir -p "$out/corpus"
cd "$out"
if [ "${1:-}" = merge ]; then
  exec ./fuzz/fuzz_link -merge=1 -max_len=2048 "$top/fuzz/corpus" "$out/corpus"
fi
args=("$@")
[ ${#args[@]} -gt 0 ] || args=(-runs=10000000)
exec ./fuzz/fuzz_link -max_len=2048 -print_final_stats=1 "${args[@]}" "$out/corpus" "$top/fuzz/corpus"
