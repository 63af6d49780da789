#!/usr/bin/env bash
# Installs, builds and starts the surface. Its working folder (settings file,
# play list cache) is run/ in the source tree.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
mkdir -p "$top/run"
cd "$top/run"
exec "$top/build/app/kt40" "$@"
