#!/usr/bin/env bash
# Installs, builds and runs every test: the whole suite, then the window-free
# tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

"$top/scripts/setup.sh"
"$top/scripts/build.sh"
(cd "$top/build" && ctest --output-on-failure -j"$jobs")

cmake -S "$top" -B "$top/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKT40_WITH_QT=OFF -DKT40_BUILD_BENCH=OFF -DKT40_SANITIZE=address,undefined >/dev/null
cmake --build "$top/build-asan"
(cd "$top/build-asan" && ctest --output-on-failure -j"$jobs" -L 'unit|integration')
