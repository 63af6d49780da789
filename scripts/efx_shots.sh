#!/usr/bin/env bash
# Pictures of the effects page against kt40-mixer, for the README: effect
# return 1 on a user program holding a delay, with a shaped EQ, and its type
# list. Runs in a private network namespace that holds only loopback, under Xvfb.
# Usage: scripts/efx_shots.sh [build folder] [output folder]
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
fx_id() { echo \$((2088 + 45 * \$1 + \$2 - 106)); }   # effect return, code
gain() { echo \$((500 + \$1)); }                     # EQ gain word of tenths of a dB
# Effect 1: user program 1 holding delay 1 (300 ms, 40 % repeats), on at
# -3 dB, sends to aux 1, 2 and the main output, a high cut and two bands.
set_id 2343 17
set_id \$(fx_id 0 146) 8; set_id \$(fx_id 0 147) 60; set_id \$(fx_id 0 148) 40
set_id \$(fx_id 0 107) 1; set_id \$(fx_id 0 106) 1170
set_id \$(fx_id 0 108) 1100; set_id \$(fx_id 0 109) 1050; set_id \$(fx_id 0 116) 1200; set_id \$(fx_id 0 117) 1200
set_id \$(fx_id 0 122) 20; set_id \$(fx_id 0 123) 150; set_id \$(fx_id 0 124) 13; set_id \$(fx_id 0 125) 9000
set_id \$(fx_id 0 127) 400; set_id \$(fx_id 0 128) \$(gain -40); set_id \$(fx_id 0 129) 150
set_id \$(fx_id 0 135) 3000; set_id \$(fx_id 0 136) \$(gain 35); set_id \$(fx_id 0 137) 100
printf '[app]\nLINK=tcp\n' > nativecfg.ini
"$build/tools/kt40_screenshot" "$out" --efx
SH
chmod +x "$work/shoot.sh"
unshare -rn sh -c 'ip link set lo up && xvfb-run -a -s "-screen 0 1280x1024x24" "$0"' "$work/shoot.sh"
