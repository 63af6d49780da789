#!/usr/bin/env bash
# The full read as a user meets it: the real surface (offscreen) started
# against kt40-mixer, time from the start to "read finished!", then the
# simulator's frame counters 4 s later. One line kind per run, each in a
# private network namespace that holds only loopback.
#
#   bench/full_read/surface_read.sh [build folder] [runs] [kinds...]
#   kinds: tcp udp delay30 delay200 serial (default: all)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-1}
shift $(( $# > 2 ? 2 : $# ))
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(tcp udp delay30 delay200 serial)

if [ -z "${KT40_IN_NETNS:-}" ]; then
  exec unshare -rn env KT40_IN_NETNS=1 sh -c 'ip link set lo up && exec "$0" "$@"' \
    "$0" "$build" "$runs" "${kinds[@]}"
fi

mixer="$build/peer/kt40-mixer"
surface="$build/app/kt40"

one_run() {
  local kind=$1 work
  work=$(mktemp -d)
  local margs=(--reset --state "$work/state.json" --quiet) cfg="LINK=tcp" socat_pid=""
  case $kind in
    udp) cfg=$'LINK=udp\nMIXER=127.0.0.1' ;;
    delay30) margs+=(--delay 30) ;;
    delay200) margs+=(--delay 200) ;;
    serial)
      socat "pty,raw,echo=0,link=$work/a" "pty,raw,echo=0,link=$work/b" & socat_pid=$!
      for _ in $(seq 100); do [ -e "$work/a" ] && [ -e "$work/b" ] && break; sleep 0.02; done
      margs+=(--serial "$(readlink -f "$work/a")" --pace)
      cfg=$'LINK=serial\nCOMPORT='"$(readlink -f "$work/b")" ;;
  esac
  "$mixer" "${margs[@]}" >"$work/mixer.log" 2>&1 & local mpid=$!
  for _ in $(seq 100); do "$mixer" ctl get 0 >/dev/null 2>&1 && break; sleep 0.05; done
  printf '[app]\n%s\n' "$cfg" >"$work/nativecfg.ini"
  local t0 t1=""
  t0=$(date +%s%N)
  (cd "$work" && QT_QPA_PLATFORM=offscreen exec "$surface" >"$work/surface.log" 2>&1) & local spid=$!
  for _ in $(seq 3000); do
    if grep -q "read finished!" "$work/surface.log" 2>/dev/null; then t1=$(date +%s%N); break; fi
    sleep 0.005
  done
  sleep 4
  local stats
  stats=$("$mixer" ctl stats 2>&1 || true)
  kill "$spid" 2>/dev/null || true; wait "$spid" 2>/dev/null || true
  kill "$mpid" 2>/dev/null || true; wait "$mpid" 2>/dev/null || true
  [ -n "$socat_pid" ] && { kill "$socat_pid" 2>/dev/null || true; wait "$socat_pid" 2>/dev/null || true; }
  local secs="never"
  [ -n "$t1" ] && secs=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f s", (b - a) / 1e9 }')
  printf '%-9s read finished after %-8s stats %s\n' "$kind" "$secs" "$stats"
  rm -rf "$work"
}

for kind in "${kinds[@]}"; do
  for _ in $(seq "$runs"); do one_run "$kind"; done
done
