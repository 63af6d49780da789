#!/usr/bin/env bash
# Pictures of the dynamics and output pages against kt40-mixer, for the
# README: input 1's gate and compressor with their level markers, aux output
# 1 with a shaped EQ, and its compressor.
# Usage: scripts/dynamics_shots.sh [build folder] [output folder]
# shellcheck source=scripts/shots_lib.sh
source "$(dirname "$0")/shots_lib.sh" "$@"

dynamics_shots() {
  mixer_start
  # Input 1: gate on at -50 dB; compressor on, 4:1 from -24 dB, 15 ms / 250 ms.
  set_id $(in_id 0 6) 1; set_id $(in_id 0 8) 1150
  set_id $(in_id 0 2) 1; set_id $(in_id 0 3) 50
  set_id $(in_id 0 25) 1; set_id $(in_id 0 26) 40; set_id $(in_id 0 27) 150; set_id $(in_id 0 28) 2500
  set_id $(in_id 0 29) $((0x8000 + 240))
  # Aux output 1: on at -3 dB, delay 2.5 ms, high-pass at 60 Hz, a cut at
  # 250 Hz and a lift at 3 kHz; its compressor at 2.5:1 from -12 dB.
  set_id $(out_id 0 60) 1; set_id $(out_id 0 58) 1170; set_id $(out_id 0 63) 25
  set_id $(out_id 0 74) 20; set_id $(out_id 0 75) 60
  set_id $(out_id 0 83) 250; set_id $(out_id 0 84) $(gain -50); set_id $(out_id 0 85) 150
  set_id $(out_id 0 95) 3000; set_id $(out_id 0 96) $(gain 40); set_id $(out_id 0 97) 120
  set_id $(out_id 0 64) 1; set_id $(out_id 0 65) 25; set_id $(out_id 0 68) $((0x8000 + 120))
  settings LINK=tcp
  shoot --dynamics
}
shots_run dynamics_shots
