#!/usr/bin/env bash
# Pictures of the send overview and the rename and icon dialog against
# kt40-mixer, for the README: the sends of every source to aux 1, a few of
# them pre-fader, then input 2 being renamed. Runs in a private network
# namespace that holds only loopback, under Xvfb.
# Usage: scripts/send_shots.sh [build folder] [output folder]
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
"\$mixer" --reset --state "$work/state.json" --quiet >mixer.log 2>&1 &
pid=\$!
trap 'kill \$pid 2>/dev/null; wait \$pid 2>/dev/null || true' EXIT
for i in \$(seq 50); do "\$mixer" ctl get 0 >/dev/null 2>&1 && break; sleep 0.1; done
set_id() { "\$mixer" ctl set "\$1" "\$2" >/dev/null; }
in_id() { echo \$((64 + 58 * \$1 + \$2)); }   # input, code
# Sends to aux 1 (code 9): levels in tenths of a dB above -120, bit 15 pre-fader.
levels=(1200 1150 1080 1000 1170 900 1120 0 1190 1060 1100 950 1140 1130)
for ch in \$(seq 0 13); do set_id \$(in_id \$ch 9) \${levels[\$ch]}; done
set_id \$(in_id 1 9) \$((0x8000 + 1150)); set_id \$(in_id 4 9) \$((0x8000 + 1170))
set_id \$(in_id 24 9) 1100; set_id \$(in_id 25 9) 1080
set_id 2090 1050; set_id 2135 980                    # effect returns 1 and 2 to aux 1
printf '[app]\nLINK=tcp\n' > nativecfg.ini
"$build/tools/kt40_screenshot" "$out" --sends
SH
chmod +x "$work/shoot.sh"
unshare -rn sh -c 'ip link set lo up && xvfb-run -a -s "-screen 0 1280x1024x24" "$0"' "$work/shoot.sh"
