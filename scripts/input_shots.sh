#!/usr/bin/env bash
# Pictures of the input page against kt40-mixer, for the README: input 1
# with a shaped EQ (band 3's handle held), and the fixed stereo pair 13/14.
# Runs in a private network namespace that holds only loopback, under Xvfb.
# Usage: scripts/input_shots.sh [build folder] [output folder]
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
in_id() { echo \$((64 + 58 * \$1 + \$2)); }   # input channel, code
gain() { echo \$((500 + \$1)); }              # EQ gain word of tenths of a dB
# Input 1: on at -5 dB, phantom, gain 24, sends, high-pass Butterworth 24 dB
# at 80 Hz, low-pass Linkwitz-Riley 12 dB at 14 kHz, four shaped bands.
set_id \$(in_id 0 6) 1; set_id \$(in_id 0 8) 1150; set_id \$(in_id 0 1) 1; set_id \$(in_id 0 4) 24
set_id \$(in_id 0 7) 80
set_id \$(in_id 0 9) 1100; set_id \$(in_id 0 10) \$((0x8000 + 1050)); set_id \$(in_id 0 17) 1200; set_id \$(in_id 0 18) 1200
set_id \$(in_id 0 21) 900
set_id \$(in_id 0 34) 20; set_id \$(in_id 0 35) 80; set_id \$(in_id 0 36) 13; set_id \$(in_id 0 37) 14000
set_id \$(in_id 0 39) 120; set_id \$(in_id 0 40) \$(gain 45); set_id \$(in_id 0 41) 120
set_id \$(in_id 0 43) 350; set_id \$(in_id 0 44) \$(gain -60); set_id \$(in_id 0 45) 300
set_id \$(in_id 0 47) 2500; set_id \$(in_id 0 48) \$(gain 30); set_id \$(in_id 0 49) 200
set_id \$(in_id 0 51) 8000; set_id \$(in_id 0 52) \$(gain 60); set_id \$(in_id 0 53) 70
set_id \$((2421 + 0)) 22; set_id \$((2356 + 0)) 1
# Input 13/14 (the fixed pair): on at 0 dB, a gentle low cut and a presence lift.
set_id \$(in_id 12 6) 1; set_id \$(in_id 12 8) 1200; set_id \$(in_id 13 6) 1
set_id \$(in_id 12 34) 8; set_id \$(in_id 12 35) 60
set_id \$(in_id 12 47) 3000; set_id \$(in_id 12 48) \$(gain 40); set_id \$(in_id 12 49) 100
set_id \$(in_id 12 17) 1150; set_id \$(in_id 13 18) 1150
printf '[app]\nLINK=tcp\n' > nativecfg.ini
"$build/tools/kt40_screenshot" "$out" --input
SH
chmod +x "$work/shoot.sh"
unshare -rn sh -c 'ip link set lo up && xvfb-run -a -s "-screen 0 1280x1024x24" "$0"' "$work/shoot.sh"
