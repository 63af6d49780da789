#!/usr/bin/env bash
# Builds a fuzzer with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs it.
#   ./fuzz/run.sh                 fuzz_link, 10 million executions from its kept corpus
#   ./fuzz/run.sh texts           fuzz_texts (device texts, hotspot names, dumps), the same
#   ./fuzz/run.sh media           fuzz_media (the media client's status frames and item stream)
#   ./fuzz/run.sh playlist        fuzz_playlist (the play list reader)
#   ./fuzz/run.sh scene           fuzz_scene (scene files)
#   ./fuzz/run.sh discovery       fuzz_discovery (discovery answers, DISCOVER targets)
#   ./fuzz/run.sh settings        fuzz_settings (nativecfg.ini and the values read from it)
#   ./fuzz/run.sh [T] -runs=1000  any libFuzzer options instead
#   ./fuzz/run.sh [T] merge       fold what a run found into the kept corpus
#                                 (only inputs that add coverage)
# A run reads the kept corpus (fuzz/corpus, fuzz/corpus_texts, ...) and
# writes new inputs to the folder of the same name in build-fuzz/; crashes
# land in build-fuzz/ as crash-*.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/build-fuzz"
target=fuzz_link kept="$top/fuzz/corpus" found="$out/corpus" max_len=2048
extra=()
case "${1:-}" in
  texts|media|playlist|scene|discovery|settings)
    target=fuzz_$1 kept="$top/fuzz/corpus_$1" found="$out/corpus_$1"
    shift ;;
esac
case "$target" in
  fuzz_texts) max_len=512 ;;
  fuzz_playlist) max_len=4096 extra=(-dict="$top/fuzz/playlist.dict") ;;
  fuzz_scene) max_len=32768 extra=(-dict="$top/fuzz/scene.dict") ;;
  fuzz_discovery) max_len=1024 ;;
  fuzz_settings) max_len=8192 extra=(-dict="$top/fuzz/settings.dict") ;;
esac
CC=clang CXX=clang++ cmake -S "$top" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKT40_WITH_QT=OFF -DKT40_BUILD_TESTS=OFF -DKT40_BUILD_BENCH=OFF \
  -DKT40_SANITIZE=address,undefined -DKT40_FUZZ=ON >/dev/null
cmake --build "$out" --target "$target"
mkdir -p "$found" "$kept"
cd "$out"
if [ "${1:-}" = merge ]; then
  exec "./fuzz/$target" -merge=1 -max_len=$max_len "$kept" "$found"
fi
args=("$@")
[ ${#args[@]} -gt 0 ] || args=(-runs=10000000)
exec "./fuzz/$target" -max_len=$max_len -print_final_stats=1 ${extra[@]+"${extra[@]}"} "${args[@]}" "$found" "$kept"
