#!/usr/bin/env bash
# Pictures of the settings pages against kt40-mixer, for the README.
# Usage: scripts/setting_shots.sh [build folder] [output folder]
# shellcheck source=scripts/shots_lib.sh
source "$(dirname "$0")/shots_lib.sh" "$@"

setting_shots() {
  mixer_start --name "Stage Box"
  # Mute group 1 holds inputs 2, 3 and the effect returns and is on; group 3
  # holds the aux outputs; inputs 5/6 are linked (input 6 has no key).
  set_id $(mute_id 0 162) $((0x0006)); set_id $(mute_id 0 163) $((0x0C00)); set_id $(mute_id 0 161) 1
  set_id $(mute_id 2 163) $((0xF000)); set_id $(mute_id 2 164) $((0x0003))
  set_id 2335 4
  settings LINK=tcp LANG=zh-cn
  shoot --settings
}
shots_run setting_shots
