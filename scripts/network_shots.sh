#!/usr/bin/env bash
# Pictures of the network page, its hotspot dialog and the lock dialog against
# kt40-mixer, for the README; the simulator's network settings are its own
# state, never the machine's.
# Usage: scripts/network_shots.sh [build folder] [output folder]
# shellcheck source=scripts/shots_lib.sh
source "$(dirname "$0")/shots_lib.sh" "$@"

printf 'Studio-5G\nFOH-Control\nBackstage\nBand Room\n' > "$work/hotspots.txt"
network_shots() {
  mixer_start --name "Stage Box" --hotspots "$work/hotspots.txt"
  set_text ETH_DHCP off; set_text ETH_IP 192.168.1.40; set_text ETH_GATEWAY 192.168.1.1
  set_text WIFI_MODE sta; set_text STA_SSID FOH-Control; set_text WIFI_STATE up
  set_text WIFI_DHCP off; set_text WIFI_IP 10.20.0.15; set_text WIFI_NETMASK 255.255.255.0; set_text WIFI_GATEWAY 10.20.0.1
  settings LINK=tcp LANG=zh-cn
  shoot --network
}
shots_run network_shots
