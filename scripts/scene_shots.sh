#!/usr/bin/env bash
# Pictures of the scenes page against kt40-mixer, for the README. Runs in a
# private network namespace that holds only loopback, under Xvfb.
# Usage: scripts/scene_shots.sh [build folder] [output folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=$(cd "${2:-$root/docs}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/shoot.sh" <<SH
#!/usr/bin/env bash
set -eu
cd "$work"
mixer="$build/peer/kt40-mixer"
"\$mixer" --reset --name "Stage Box" --state "$work/state.json" --quiet >mixer.log 2>&1 &
pid=\$!
trap 'kill \$pid 2>/dev/null; wait \$pid 2>/dev/null || true' EXIT
for i in \$(seq 50); do "\$mixer" ctl get 0 >/dev/null 2>&1 && break; sleep 0.1; done
# The mixer stands on scene 2.
"\$mixer" ctl set 2196 2 >/dev/null
printf '[app]\nLINK=tcp\nLANG=zh-cn\n' > nativecfg.ini
"$build/tools/kt40_screenshot" "$out" --scenes
SH
chmod +x "$work/shoot.sh"
unshare -rn sh -c 'ip link set lo up && xvfb-run -a -s "-screen 0 1280x1024x24" "$0"' "$work/shoot.sh"
