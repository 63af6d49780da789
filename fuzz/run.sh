#!/usr/bin/env bash
# Builds a fuzzer with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs it.
#   ./fuzz/run.sh                 the frame fuzzer, 10 million executions from its kept corpus
#   ./fuzz/run.sh media           the media client's status frames and item stream
#   ./fuzz/run.sh playlist        the play list reader
#   ./fuzz/run.sh [T] -runs=1000  any libFuzzer options instead
#   ./fuzz/run.sh [T] merge       fold what a run found into the kept corpus
#                                 (only inputs that add coverage)
# A run reads the kept corpus (fuzz/corpus, fuzz/corpus_media,
# fuzz/corpus_playlist) and writes new inputs to build-fuzz/corpus*; crashes
# land in build-fuzz/ as crash-*.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/build-fuzz"
name=link
case "${1:-}" in
  link|media|playlist) name=$1; shift ;;
esac
target=fuzz_$name
corpus=corpus
[ "$name" = link ] || corpus=corpus_$name
max_len=2048
extra=()
if [ "$name" = playlist ]; then
  max_len=4096
  extra=(-dict="$top/fuzz/playlist.dict")
fi
CC=clang CXX=clang++ cmake -S "$top" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKT40_WITH_QT=OFF -DKT40_BUILD_TESTS=OFF -DKT40_BUILD_BENCH=OFF \
  -DKT40_SANITIZE=address,undefined -DKT40_FUZZ=ON >/dev/null
cmake --build "$out" --target "$target"
mkdir -p "$out/$corpus" "$top/fuzz/$corpus"
cd "$out"
if [ "${1:-}" = merge ]; then
  exec "./fuzz/$target" -merge=1 -max_len=$max_len "$top/fuzz/$corpus" "$out/$corpus"
fi
args=("$@")
[ ${#args[@]} -gt 0 ] || args=(-runs=10000000)
exec "./fuzz/$target" -max_len=$max_len -print_final_stats=1 ${extra[@]+"${extra[@]}"} "${args[@]}" \
  "$out/$corpus" "$top/fuzz/$corpus"
