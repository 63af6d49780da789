#!/usr/bin/env bash
# Pictures of the brief page and the DCA page against kt40-mixer, for the
# README.
# Usage: scripts/brief_shots.sh [build folder] [output folder]
# shellcheck source=scripts/shots_lib.sh
source "$(dirname "$0")/shots_lib.sh" "$@"

brief_shots() {
  mixer_start
  # Faders spread over the travel; inputs 3/4 and 7/8 linked; a few icons.
  local faders=(1200 1150 1100 1100 1000 1250 900 1180 1080 1200 600 1120 1200) n
  for n in $(seq 0 12); do set_id $(in_id $n 8) ${faders[$n]}; done
  set_id $(in_id 24 8) 1100
  set_id 2335 $((0x000A))                               # input link mask: 3/4, 7/8
  set_id $((2421 + 0)) 22; set_id $((2421 + 1)) 21; set_id $((2421 + 2)) 24; set_id $((2421 + 3)) 25
  set_id $((2356 + 0)) 1; set_id $((2356 + 1)) 1; set_id $((2356 + 2)) 4; set_id $((2356 + 3)) 4
  # DCA 1: inputs 1-4; DCA 2: inputs 3, 4 and the stereo input 13/14.
  set_id $(dca_id 0 153) 1200; set_id $(dca_id 0 156) $((0x000F))
  set_id $(dca_id 1 153) 1050; set_id $(dca_id 1 156) $((0x300C))
  local auxes=(1200 1100 1000 1200 800 1150)
  for n in $(seq 0 5); do set_id $(out_id $n 58) ${auxes[$n]}; done
  for n in 0 1; do set_id $(fx_id $n 106) $((1000 + 100 * n)); done
  set_id $(out_id 8 58) 1200
  settings LINK=tcp
  shoot --brief
}
shots_run brief_shots
