#!/usr/bin/env bash
# A picture of the device list for the README: four kt40-mixer instances on
# the private network that tests/integration/netns_lan_run.sh makes (its
# broadcasts reach nothing outside that namespace), the surface under Xvfb
# searching it at start-up.
# Usage: scripts/device_list_shots.sh [build folder] [output folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=$(cd "${2:-$root/docs}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/shoot.sh" <<SH
#!/usr/bin/env bash
set -eu
cd "$work"
ip addr add 10.77.0.3/23 dev kt40lan0
ip addr add 10.77.0.4/23 dev kt40lan0
mixer="$build/peer/kt40-mixer"
pids=()
trap 'kill \${pids[@]} 2>/dev/null; wait 2>/dev/null || true' EXIT
start() {   # address, control port, name
  "\$mixer" --reset --bind "\$1" --ctl-port "\$2" --name "\$3" --state "$work/state\$2.json" --quiet \
    >"mixer\$2.log" 2>&1 &
  pids+=(\$!)
  for i in \$(seq 50); do "\$mixer" ctl --ctl-port "\$2" get 0 >/dev/null 2>&1 && break; sleep 0.1; done
}
start 10.77.0.1 8088 "Stage Left"
start 10.77.0.2 8089 "FOH"
start 10.77.0.3 8090 "unnamed"
start 10.77.0.4 8091 ""
printf '[app]\nLINK=udp\nDISCOVER=10.77.1.255\n' > nativecfg.ini
"$build/tools/kt40_screenshot" "$out" --devices
SH
chmod +x "$work/shoot.sh"
"$root/tests/integration/netns_lan_run.sh" --xvfb "$work/shoot.sh"
