#!/usr/bin/env bash
# Pictures of the input page against kt40-mixer, for the README: input 1
# with a shaped EQ (band 3's handle held), and the fixed stereo pair 13/14.
# Usage: scripts/input_shots.sh [build folder] [output folder]
# shellcheck source=scripts/shots_lib.sh
source "$(dirname "$0")/shots_lib.sh" "$@"

input_shots() {
  mixer_start
  # Input 1: on at -5 dB, phantom, gain 24, sends, high-pass Butterworth 24 dB
  # at 80 Hz, low-pass Linkwitz-Riley 12 dB at 14 kHz, four shaped bands.
  set_id $(in_id 0 6) 1; set_id $(in_id 0 8) 1150; set_id $(in_id 0 1) 1; set_id $(in_id 0 4) 24
  set_id $(in_id 0 7) 80
  set_id $(in_id 0 9) 1100; set_id $(in_id 0 10) $((0x8000 + 1050)); set_id $(in_id 0 17) 1200; set_id $(in_id 0 18) 1200
  set_id $(in_id 0 21) 900
  set_id $(in_id 0 34) 20; set_id $(in_id 0 35) 80; set_id $(in_id 0 36) 13; set_id $(in_id 0 37) 14000
  set_id $(in_id 0 39) 120; set_id $(in_id 0 40) $(gain 45); set_id $(in_id 0 41) 120
  set_id $(in_id 0 43) 350; set_id $(in_id 0 44) $(gain -60); set_id $(in_id 0 45) 300
  set_id $(in_id 0 47) 2500; set_id $(in_id 0 48) $(gain 30); set_id $(in_id 0 49) 200
  set_id $(in_id 0 51) 8000; set_id $(in_id 0 52) $(gain 60); set_id $(in_id 0 53) 70
  set_id $((2421 + 0)) 22; set_id $((2356 + 0)) 1
  # Input 13/14 (the fixed pair): on at 0 dB, a gentle low cut and a presence lift.
  set_id $(in_id 12 6) 1; set_id $(in_id 12 8) 1200; set_id $(in_id 13 6) 1
  set_id $(in_id 12 34) 8; set_id $(in_id 12 35) 60
  set_id $(in_id 12 47) 3000; set_id $(in_id 12 48) $(gain 40); set_id $(in_id 12 49) 100
  set_id $(in_id 12 17) 1150; set_id $(in_id 13 18) 1150
  settings LINK=tcp
  shoot --input
}
shots_run input_shots
