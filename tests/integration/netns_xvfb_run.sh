#!/usr/bin/env bash
# As netns_run.sh, with a private X server (Xvfb) for programs that open the
# real window; offscreen when xvfb-run is not installed. Exit 77 (skipped)
# where network namespaces are not allowed. KT40_XVFB_SCREEN sets the X
# screen (default 1280x1024x24).
set -u
if ! unshare -rn true 2>/dev/null; then
  echo "network namespaces are not available here: skipped"
  exit 77
fi
if command -v xvfb-run >/dev/null 2>&1; then
  unset QT_QPA_PLATFORM
  export KT40_XVFB_SCREEN="${KT40_XVFB_SCREEN:-1280x1024x24}"
  exec unshare -rn sh -c 'ip link set lo up && exec xvfb-run -a -s "-screen 0 $KT40_XVFB_SCREEN" "$@"' netns_run "$@"
fi
echo "xvfb-run not found: offscreen"
export QT_QPA_PLATFORM=offscreen
exec unshare -rn sh -c 'ip link set lo up && exec "$@"' netns_run "$@"
