#!/usr/bin/env bash
# Pictures of the two fader layers against kt40-mixer, for the README, and
# the window on a 1920 x 1080 desktop scaled to 150 %.
# Usage: scripts/layer_shots.sh [build folder] [output folder]
# shellcheck source=scripts/shots_lib.sh
source "$(dirname "$0")/shots_lib.sh" "$@"

layer_shots() {
  mixer_start
  # Inputs 1-13: every channel on, faders spread over the travel, a few pans,
  # phantom power on 1 and 2, input 5 muted and soloed, 3/4 linked.
  local faders=(1200 1150 1100 1100 1000 1250 900 1180 1080 1200 600 1120 1200)
  local pans=(0 0 40 60 -100 100 -35 0 20 -20 0 0 0) n
  for n in $(seq 0 12); do
    set_id $(in_id $n 6) 1
    set_id $(in_id $n 8) ${faders[$n]}
    set_id $(in_id $n 7) $((pans[$n] + 100))   # pan words count from -100
  done
  set_id $(in_id 13 6) 1; set_id $(in_id 13 8) 1200
  set_id $(in_id 0 1) 1; set_id $(in_id 1 1) 1
  set_id $(in_id 4 6) 0; set_id $(in_id 4 19) 1200
  set_id 2335 2                                         # input link mask: 3/4
  set_id $((2421 + 0)) 22; set_id $((2421 + 1)) 21; set_id $((2421 + 2)) 24; set_id $((2421 + 3)) 25
  set_id $((2421 + 4)) 12; set_id $((2421 + 12)) 29
  set_id $((2356 + 0)) 1; set_id $((2356 + 1)) 1; set_id $((2356 + 2)) 4; set_id $((2356 + 3)) 4
  set_id $((2356 + 4)) 2; set_id $((2356 + 12)) 6
  # Layer 2: DIGI, two DCAs with members, six auxes, two effect returns, main.
  set_id $(in_id 24 6) 1; set_id $(in_id 24 8) 1100; set_id $(in_id 24 7) 100; set_id $(in_id 25 6) 1
  set_id $(dca_id 0 153) 1200; set_id $(dca_id 0 156) $((0x000F))
  set_id $(dca_id 1 153) 1050; set_id $(dca_id 1 154) 1; set_id $(dca_id 1 156) $((0x3000))
  set_id $(dca_id 1 157) $((0x0300)); set_id $(dca_id 1 158) $((0x0010))
  local auxes=(1200 1100 1000 1200 800 1150)
  for n in $(seq 0 5); do set_id $(out_id $n 60) 1; set_id $(out_id $n 58) ${auxes[$n]}; done
  set_id $(out_id 2 70) 1200                             # aux 3 soloed
  for n in 0 1; do set_id $(fx_id $n 107) 1; set_id $(fx_id $n 106) $((1000 + 100 * n)); done
  set_id $(fx_id 0 146) 1; set_id $(fx_id 1 146) 9
  set_id $(out_id 8 60) 1; set_id $(out_id 8 58) 1200; set_id $(out_id 9 60) 1; set_id $(out_id 9 58) 1200
  set_id 2492 $((0x0003))                                # aux 1 and 2 follow the main volume
  settings LINK=tcp
  if [ "${1:-}" = scaled ]; then
    QT_SCREEN_SCALE_FACTORS=1.5 shoot --scaled
  else
    shoot --layers
  fi
}
shots_run layer_shots
shots_run 1920x1080x24 layer_shots scaled
