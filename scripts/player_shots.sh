#!/usr/bin/env bash
# Pictures of the player page against kt40-mixer with a small USB disk (a
# folder made here), for the README: the disk with its browser, Bluetooth
# and the recorder.
# Usage: scripts/player_shots.sh [build folder] [output folder]
# shellcheck source=scripts/shots_lib.sh
source "$(dirname "$0")/shots_lib.sh" "$@"

disk="$work/disk"
mkdir -p "$disk/Live 2024" "$disk/古典音乐/巴赫" "$disk/Podcasts"
for f in "Intro.mp3" "Soundcheck.wav"; do truncate -s 3M "$disk/$f"; done
for n in 01 02 03 04 05 06 07 08 09 10 11 12; do truncate -s 5M "$disk/Live 2024/Track $n.mp3"; done
for f in "G弦上的咏叹调.flac" "哥德堡变奏曲.flac" "平均律钢琴曲集.ape"; do truncate -s 20M "$disk/古典音乐/巴赫/$f"; done
truncate -s 2M "$disk/Podcasts/Episode 1.wma"

player_shots() {
  mixer_start --media-dir "$work/disk"
  settings LINK=tcp
  shoot --player
}
shots_run player_shots
