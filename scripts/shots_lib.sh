# shellcheck shell=bash
# Shared start-up of the *_shots.sh scripts, sourced by them.
#
#   source "$(dirname "$0")/shots_lib.sh" "$@"    # [build folder] [output folder]
#   my_shots() { mixer_start; set_id 100 1200; shoot --layers; }
#   shots_run my_shots
#
# shots_run writes the named function (with these helpers and the variables
# root, build, out, work) into a script and runs it in a private network
# namespace that holds only loopback (the surface and the simulator use their
# fixed ports there, and nothing reaches a real network), under Xvfb.
# shots_run_lan does the same on the private network of
# tests/integration/netns_lan_run.sh, for pictures of the device search.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=$(mkdir -p "${2:-$root/docs}" && cd "${2:-$root/docs}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
screen_size=1280x1024x24

for program in "$build/peer/kt40-mixer" "$build/tools/kt40_screenshot" "$build/app/kt40"; do
  if [ ! -x "$program" ]; then
    echo "$program is missing: build kt40, kt40-mixer and kt40_screenshot first" >&2
    exit 1
  fi
done

# --- Helpers for the function run inside the namespace ----------------------

mixer="$build/peer/kt40-mixer"
mixer_pids=()

# Starts a simulator with a throwaway state and waits until it answers.
# Extra arguments go to kt40-mixer; --ctl-port N is also used for the wait.
mixer_start() {
  local port=8088 a prev=
  for a in "$@"; do
    [ "$prev" = --ctl-port ] && port=$a
    prev=$a
  done
  "$mixer" --reset --state "$work/state$port.json" --quiet "$@" >"$work/mixer$port.log" 2>&1 &
  mixer_pids+=($!)
  trap 'kill "${mixer_pids[@]}" 2>/dev/null; wait 2>/dev/null || true' EXIT
  for _ in $(seq 50); do
    "$mixer" ctl --ctl-port "$port" get 0 >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "kt40-mixer on control port $port did not answer:" >&2
  cat "$work/mixer$port.log" >&2
  return 1
}

set_id() { "$mixer" ctl set "$1" "$2" >/dev/null; }    # parameter id, raw word
set_text() { "$mixer" ctl text "$1" "$2" >/dev/null; } # device text key, value
in_id() { echo $((64 + 58 * $1 + $2)); }               # input channel, code
out_id() { echo $((1514 + 48 * $1 + $2)); }            # output channel, code
fx_id() { echo $((2088 + 45 * $1 + $2 - 106)); }       # effect return, code
dca_id() { echo $((2208 + 9 * $1 + $2 - 152)); }       # DCA, code
mute_id() { echo $((2281 + 5 * $1 + $2 - 161)); }      # mute group, code
gain() { echo $((500 + $1)); }                         # EQ gain word of tenths of a dB

# Writes nativecfg.ini ([app] and the given lines) in the work folder.
settings() {
  printf '[app]\n' >"$work/nativecfg.ini"
  printf '%s\n' "$@" >>"$work/nativecfg.ini"
}

# Runs kt40_screenshot with the given mode (none: home page and helpers) and
# fails when it could not take a picture. Its console stays in the work folder.
shoot() {
  local log="$work/screenshot${1:-}.log" rc=0
  (cd "$work" && "$build/tools/kt40_screenshot" "$out" "$@") >"$log" 2>&1 || rc=$?
  grep -E '^(saved|FAILED)' "$log" || true
  if [ "$rc" != 0 ] || grep -q '^FAILED' "$log"; then
    echo "kt40_screenshot ${1:-} failed (exit $rc); its console:" >&2
    tail -n 40 "$log" >&2
    return 1
  fi
}

# --- Running it --------------------------------------------------------------

# Writes the function named $1 and everything above into a script.
shots_script() {
  {
    echo '#!/usr/bin/env bash'
    echo 'set -euo pipefail'
    declare -p root build out work screen_size mixer
    echo 'mixer_pids=()'
    declare -f
    echo "cd \"\$work\""
    printf '%q ' "$@"
    echo
  } >"$work/inside.sh"
  chmod +x "$work/inside.sh"
}

# shots_run [WIDTHxHEIGHTxDEPTH] function [arguments]
shots_run() {
  local size=$screen_size
  if [[ $1 =~ ^[0-9]+x[0-9]+x[0-9]+$ ]]; then
    size=$1
    shift
  fi
  shots_script "$@"
  unshare -rn sh -c 'ip link set lo up && exec xvfb-run -a -s "-screen 0 $0" "$1"' "$size" "$work/inside.sh"
}

# shots_run_lan function [arguments]: on the veth network 10.77.0.0/23.
shots_run_lan() {
  shots_script "$@"
  "$root/tests/integration/netns_lan_run.sh" --xvfb "$work/inside.sh"
}
