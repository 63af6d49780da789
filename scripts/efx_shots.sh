#!/usr/bin/env bash
# Pictures of the effects page against kt40-mixer, for the README: effect
# return 1 on a user program holding a delay, with a shaped EQ, the program
# list, its type list, and the inputs that feed it.
# Usage: scripts/efx_shots.sh [build folder] [output folder]
# shellcheck source=scripts/shots_lib.sh
source "$(dirname "$0")/shots_lib.sh" "$@"

efx_shots() {
  mixer_start
  # Effect 1: user program 1 holding delay 1 (300 ms, 40 % repeats), on at
  # -3 dB, sends to aux 1, 2 and the main output, a high cut and two bands.
  set_id 2343 17
  set_id $(fx_id 0 146) 8; set_id $(fx_id 0 147) 60; set_id $(fx_id 0 148) 40
  set_id $(fx_id 0 107) 1; set_id $(fx_id 0 106) 1170
  set_id $(fx_id 0 108) 1100; set_id $(fx_id 0 109) 1050; set_id $(fx_id 0 116) 1200; set_id $(fx_id 0 117) 1200
  set_id $(fx_id 0 122) 20; set_id $(fx_id 0 123) 150; set_id $(fx_id 0 124) 13; set_id $(fx_id 0 125) 9000
  set_id $(fx_id 0 127) 400; set_id $(fx_id 0 128) $(gain -40); set_id $(fx_id 0 129) 150
  set_id $(fx_id 0 135) 3000; set_id $(fx_id 0 136) $(gain 35); set_id $(fx_id 0 137) 100
  # Sends to effect 1 (code 21) from the vocal inputs 1-4 and the pair
  # 13/14; input 2's before the fader.
  local levels=(1100 1150 1000 950) ch
  for ch in 0 1 2 3; do set_id $(in_id $ch 21) ${levels[$ch]}; done
  set_id $(in_id 1 21) $((0x8000 + 1150)); set_id $(in_id 12 21) 1050; set_id $(in_id 13 21) 1050
  settings LINK=tcp
  shoot --efx
}
shots_run efx_shots
