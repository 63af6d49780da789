#!/usr/bin/env bash
# Builds a fuzzer with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs it.
#   ./fuzz/run.sh                 fuzz_link, 10 million executions from its kept corpus
#   ./fuzz/run.sh texts           fuzz_texts (device texts, hotspot names, dumps), the same
#   ./fuzz/run.sh [texts] -runs=1000   any libFuzzer options instead
#   ./fuzz/run.sh [texts] merge   fold what a run found into the kept corpus
#                                 (only inputs that add coverage)
# A run reads fuzz/corpus (fuzz/corpus_texts) and writes new inputs to
# build-fuzz/corpus (build-fuzz/corpus_texts); crashes land in build-fuzz/
# as crash-*.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/build-fuzz"
target=fuzz_link kept="$top/fuzz/corpus" found="$out/corpus" max_len=2048
if [ "${1:-}" = texts ]; then
  shift
  target=fuzz_texts kept="$top/fuzz/corpus_texts" found="$out/corpus_texts" max_len=512
fi
CC=clang CXX=clang++ cmake -S "$top" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKT40_WITH_QT=OFF -DKT40_BUILD_TESTS=OFF -DKT40_BUILD_BENCH=OFF \
  -DKT40_SANITIZE=address,undefined -DKT40_FUZZ=ON >/dev/null
cmake --build "$out" --target "$target"
mkdir -p "$found"
cd "$out"
if [ "${1:-}" = merge ]; then
  exec "./fuzz/$target" -merge=1 -max_len=$max_len "$kept" "$found"
fi
args=("$@")
[ ${#args[@]} -gt 0 ] || args=(-runs=10000000)
exec "./fuzz/$target" -max_len=$max_len -print_final_stats=1 "${args[@]}" "$found" "$kept"
