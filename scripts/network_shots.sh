#!/usr/bin/env bash
# Pictures of the network page, its hotspot dialog and the lock dialog against
# kt40-mixer, for the README. Runs in a private network namespace that holds
# only loopback, under Xvfb; the simulator's network settings are its own
# state, never the machine's.
# Usage: scripts/network_shots.sh [build folder] [output folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=$(cd "${2:-$root/docs}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf 'Studio-5G\nFOH-Control\nBackstage\nBand Room\n' > "$work/hotspots.txt"
cat > "$work/shoot.sh" <<SH
#!/usr/bin/env bash
set -eu
cd "$work"
mixer="$build/peer/kt40-mixer"
"\$mixer" --reset --name "Stage Box" --state "$work/state.json" --hotspots "$work/hotspots.txt" --quiet \
  >mixer.log 2>&1 &
pid=\$!
trap 'kill \$pid 2>/dev/null; wait \$pid 2>/dev/null || true' EXIT
for i in \$(seq 50); do "\$mixer" ctl get 0 >/dev/null 2>&1 && break; sleep 0.1; done
text() { "\$mixer" ctl text "\$1" "\$2" >/dev/null; }
text ETH_DHCP off; text ETH_IP 192.168.1.40; text ETH_GATEWAY 192.168.1.1
text WIFI_MODE sta; text STA_SSID FOH-Control; text WIFI_STATE up
text WIFI_DHCP off; text WIFI_IP 10.20.0.15; text WIFI_NETMASK 255.255.255.0; text WIFI_GATEWAY 10.20.0.1
printf '[app]\nLINK=tcp\nLANG=zh-cn\n' > nativecfg.ini
"$build/tools/kt40_screenshot" "$out" --network
SH
chmod +x "$work/shoot.sh"
unshare -rn sh -c 'ip link set lo up && xvfb-run -a -s "-screen 0 1280x1024x24" "$0"' "$work/shoot.sh"
