#!/usr/bin/env bash
# Pictures of the send overview and the rename and icon dialog against
# kt40-mixer, for the README: the sends of every source to aux 1, a few of
# them pre-fader, the main output's aux volume link page (aux 1 and 2 follow
# its volume), the headphone popup, then input 2 being renamed.
# Usage: scripts/send_shots.sh [build folder] [output folder]
# shellcheck source=scripts/shots_lib.sh
source "$(dirname "$0")/shots_lib.sh" "$@"

send_shots() {
  mixer_start
  # Sends to aux 1 (code 9): levels in tenths of a dB above -120, bit 15 pre-fader.
  local levels=(1200 1150 1080 1000 1170 900 1120 0 1190 1060 1100 950 1140 1130) ch
  for ch in $(seq 0 13); do set_id $(in_id $ch 9) ${levels[$ch]}; done
  set_id $(in_id 1 9) $((0x8000 + 1150)); set_id $(in_id 4 9) $((0x8000 + 1170))
  set_id $(in_id 24 9) 1100; set_id $(in_id 25 9) 1080
  set_id 2090 1050; set_id 2135 980                    # effect returns 1 and 2 to aux 1
  set_id $(out_id 8 60) 1; set_id $(out_id 8 58) 1200   # main output on at 0 dB
  set_id 2492 $((0x0003))                              # aux 1 and 2 follow the main volume
  set_id 2053 1080                                     # headphones at -12 dB
  settings LINK=tcp
  shoot --sends
}
shots_run send_shots
