#!/usr/bin/env bash
# Pictures of the player page against kt40-mixer with a small USB disk (a
# folder made here), for the README: the disk with its browser, Bluetooth
# and the recorder. Runs in a private network namespace that holds only
# loopback, under Xvfb.
# Usage: scripts/player_shots.sh [build folder] [output folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=$(cd "${2:-$root/docs}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

disk="$work/disk"
mkdir -p "$disk/Live 2024" "$disk/古典音乐/巴赫" "$disk/Podcasts"
for f in "Intro.mp3" "Soundcheck.wav"; do truncate -s 3M "$disk/$f"; done
for n in 01 02 03 04 05 06 07 08 09 10 11 12; do truncate -s 5M "$disk/Live 2024/Track $n.mp3"; done
for f in "G弦上的咏叹调.flac" "哥德堡变奏曲.flac" "平均律钢琴曲集.ape"; do truncate -s 20M "$disk/古典音乐/巴赫/$f"; done
truncate -s 2M "$disk/Podcasts/Episode 1.wma"

cat > "$work/shoot.sh" <<SH
#!/usr/bin/env bash
set -eu
cd "$work"
mixer="$build/peer/kt40-mixer"
"\$mixer" --reset --state "$work/state.json" --media-dir "$disk" --quiet >mixer.log 2>&1 &
pid=\$!
trap 'kill \$pid 2>/dev/null; wait \$pid 2>/dev/null || true' EXIT
for i in \$(seq 50); do "\$mixer" ctl get 0 >/dev/null 2>&1 && break; sleep 0.1; done
printf '[app]\nLINK=tcp\n' > nativecfg.ini
"$build/tools/kt40_screenshot" "$out" --player
SH
chmod +x "$work/shoot.sh"
unshare -rn sh -c 'ip link set lo up && xvfb-run -a -s "-screen 0 1280x1024x24" "$0"' "$work/shoot.sh"
