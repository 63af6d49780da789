#!/usr/bin/env bash
# Pictures of the settings pages against kt40-mixer, for the README. Runs in
# a private network namespace that holds only loopback, under Xvfb.
# Usage: scripts/setting_shots.sh [build folder] [output folder]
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
set_id() { "\$mixer" ctl set "\$1" "\$2" >/dev/null; }
mute_id() { echo \$((2281 + 5 * \$1 + \$2 - 161)); }  # mute group, code
# Mute group 1 holds inputs 2, 3 and the effect returns and is on; group 3
# holds the aux outputs; inputs 5/6 are linked (input 6 has no key).
set_id \$(mute_id 0 162) \$((0x0006)); set_id \$(mute_id 0 163) \$((0x0C00)); set_id \$(mute_id 0 161) 1
set_id \$(mute_id 2 163) \$((0xF000)); set_id \$(mute_id 2 164) \$((0x0003))
set_id 2335 4
printf '[app]\nLINK=tcp\nLANG=zh-cn\n' > nativecfg.ini
"$build/tools/kt40_screenshot" "$out" --settings
SH
chmod +x "$work/shoot.sh"
unshare -rn sh -c 'ip link set lo up && xvfb-run -a -s "-screen 0 1280x1024x24" "$0"' "$work/shoot.sh"
