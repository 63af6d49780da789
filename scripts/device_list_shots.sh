#!/usr/bin/env bash
# A picture of the device list for the README: four kt40-mixer instances on
# the private network that tests/integration/netns_lan_run.sh makes (its
# broadcasts reach nothing outside that namespace), the surface under Xvfb
# searching it at start-up.
# Usage: scripts/device_list_shots.sh [build folder] [output folder]
# shellcheck source=scripts/shots_lib.sh
source "$(dirname "$0")/shots_lib.sh" "$@"

device_list_shots() {
  ip addr add 10.77.0.3/23 dev kt40lan0
  ip addr add 10.77.0.4/23 dev kt40lan0
  mixer_start --bind 10.77.0.1 --ctl-port 8088 --name "Stage Left"
  mixer_start --bind 10.77.0.2 --ctl-port 8089 --name "FOH"
  mixer_start --bind 10.77.0.3 --ctl-port 8090 --name "unnamed"
  mixer_start --bind 10.77.0.4 --ctl-port 8091 --name ""
  settings LINK=udp DISCOVER=10.77.1.255
  shoot --devices
}
shots_run_lan device_list_shots
