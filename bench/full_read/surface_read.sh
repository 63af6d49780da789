#!/usr/bin/env bash
# The full read as a user meets it: the real surface (offscreen) started
# against kt40-mixer, time from the start to "read finished!", then the
# simulator's counters: request (6) and channel-name (46) frames at "read
# finished!" and 4 s later, ids asked more than once (beyond the heartbeat and
# status ids the 1 s supervision tick asks for and the meters the page shown
# polls, all on purpose) and names asked more than once. One line kind per
# run, each in a private network namespace that holds only loopback.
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

# Frames of one command from the "in" object of `ctl stats`.
frames_in() {
  printf '%s' "$1" | sed -n 's/.*"in":{\([^}]*\)}.*/\1/p' | tr ',' '\n' |
    awk -F: -v c="\"$2\"" '$1 == c { n = $2 } END { print n + 0 }'
}

# Arrivals beyond the first, from `ctl repeats CMD` ({"item":count,...});
# "polled" leaves out the heartbeat (1), the meters (2-53) and the status
# ids (2494-2507).
extra() {
  printf '%s' "$1" | sed 's/^ok //; s/[{}"]//g' | tr ',' '\n' |
    awk -F: -v mode="$2" 'NF == 2 && !(mode == "polled" && (($1 >= 1 && $1 <= 53) || ($1 >= 2494 && $1 <= 2507))) { n += $2 - 1 }
                          END { print n + 0 }'
}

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
  local t0 t1="" at_finish=""
  t0=$(date +%s%N)
  (cd "$work" && QT_QPA_PLATFORM=offscreen exec "$surface" >"$work/surface.log" 2>&1) & local spid=$!
  for _ in $(seq 3000); do
    if grep -q "read finished!" "$work/surface.log" 2>/dev/null; then
      t1=$(date +%s%N)
      at_finish=$("$mixer" ctl stats 2>&1 || true)
      break
    fi
    sleep 0.005
  done
  sleep 4
  local stats reps6 reps46
  stats=$("$mixer" ctl stats 2>&1 || true)
  reps6=$("$mixer" ctl repeats 6 2>&1 || true)
  reps46=$("$mixer" ctl repeats 46 2>&1 || true)
  kill "$spid" 2>/dev/null || true; wait "$spid" 2>/dev/null || true
  kill "$mpid" 2>/dev/null || true; wait "$mpid" 2>/dev/null || true
  [ -n "$socat_pid" ] && { kill "$socat_pid" 2>/dev/null || true; wait "$socat_pid" 2>/dev/null || true; }
  local secs="never"
  [ -n "$t1" ] && secs=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f s", (b - a) / 1e9 }')
  printf '%-9s read finished after %-8s 6: %s frames (%s 4 s later), %s ids again; 46: %s frames (%s), %s names again; %s\n' \
    "$kind" "$secs" "$(frames_in "$at_finish" 6)" "$(frames_in "$stats" 6)" "$(extra "$reps6" polled)" \
    "$(frames_in "$at_finish" 46)" "$(frames_in "$stats" 46)" "$(extra "$reps46" all)" "$stats"
  rm -rf "$work"
}

for kind in "${kinds[@]}"; do
  for _ in $(seq "$runs"); do one_run "$kind"; done
done
