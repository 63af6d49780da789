#!/usr/bin/env bash
# Pictures of the scenes page against kt40-mixer, for the README.
# Usage: scripts/scene_shots.sh [build folder] [output folder]
# shellcheck source=scripts/shots_lib.sh
source "$(dirname "$0")/shots_lib.sh" "$@"

scene_shots() {
  mixer_start --name "Stage Box"
  set_id 2196 2   # the mixer stands on scene 2
  settings LINK=tcp LANG=zh-cn
  shoot --scenes
}
shots_run scene_shots
