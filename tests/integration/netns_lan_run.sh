#!/usr/bin/env bash
# Runs a program in a private network namespace that holds loopback and one
# private network of its own: the veth pair kt40lan0/kt40lan1, with the
# addresses 10.77.0.1/23 and 10.77.0.2/23 on kt40lan0 (broadcast address
# 10.77.1.255). Broadcasts sent there reach only this namespace. With
# --xvfb, the program runs under a private X server (offscreen without
# xvfb-run). Exit 77 (skipped) where namespaces or veth pairs are not allowed.
set -u
xvfb=0
if [ "${1:-}" = "--xvfb" ]; then
  xvfb=1
  shift
fi
setup='ip link set lo up &&
  ip link add kt40lan0 type veth peer name kt40lan1 &&
  ip addr add 10.77.0.1/23 brd + dev kt40lan0 &&
  ip addr add 10.77.0.2/23 brd + dev kt40lan0 &&
  ip link set kt40lan0 up && ip link set kt40lan1 up'
if ! unshare -rn sh -c "$setup" 2>/dev/null; then
  echo "network namespaces with a veth pair are not available here: skipped"
  exit 77
fi
if [ "$xvfb" = 1 ]; then
  if command -v xvfb-run >/dev/null 2>&1; then
    unset QT_QPA_PLATFORM
    exec unshare -rn sh -c "$setup"' && exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"' netns_lan_run "$@"
  fi
  echo "xvfb-run not found: offscreen"
  export QT_QPA_PLATFORM=offscreen
fi
exec unshare -rn sh -c "$setup"' && exec "$@"' netns_lan_run "$@"
