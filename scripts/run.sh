#!/usr/bin/env bash
# Installs, builds and starts kt40-mixer and the surface connected to it over
# the local relay port (TCP 127.0.0.1:8087). The working folder (settings,
# simulator state) is run/ in the source tree. The simulator stops when the
# surface closes. KT40_MEDIA_DIR names a folder that becomes the simulated
# media player's USB disk.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
mkdir -p "$top/run"
cd "$top/run"
if ! grep -qi '^[[:space:]]*LINK[[:space:]]*=' nativecfg.ini 2>/dev/null; then
  printf '[app]\nLINK=tcp\n' >> nativecfg.ini
fi
"$top/build/peer/kt40-mixer" --state "$top/run/mixer-state.json" --quiet \
  ${KT40_MEDIA_DIR:+--media-dir "$KT40_MEDIA_DIR"} > mixer.log 2>&1 &
mixer=$!
trap 'kill "$mixer" 2>/dev/null; wait "$mixer" 2>/dev/null || true' EXIT
"$top/build/app/kt40" "$@"
