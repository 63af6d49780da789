#!/usr/bin/env bash
# Pictures of the brief page and the DCA page against kt40-mixer, for the
# README. Runs in a private network namespace that holds only loopback (the
# surface and the simulator use the fixed ports 8087/8088 there), under Xvfb.
# Usage: scripts/brief_shots.sh [build folder] [output folder]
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
in_id() { echo \$((64 + 58 * \$1 + \$2)); }          # input channel, code
fx_id() { echo \$((2088 + 45 * \$1 + \$2 - 106)); }  # effect return, code
out_id() { echo \$((1572 + 48 * \$1 + \$2 - 58)); }  # output, code
dca_id() { echo \$((2208 + 9 * \$1 + \$2 - 152)); }  # DCA, code
# Faders spread over the travel; inputs 3/4 and 7/8 linked; a few icons.
faders=(1200 1150 1100 1100 1000 1250 900 1180 1080 1200 600 1120 1200)
for n in \$(seq 0 12); do set_id \$(in_id \$n 8) \${faders[\$n]}; done
set_id \$(in_id 24 8) 1100
set_id 2335 \$((0x000A))                               # input link mask: 3/4, 7/8
set_id \$((2421 + 0)) 22; set_id \$((2421 + 1)) 21; set_id \$((2421 + 2)) 24; set_id \$((2421 + 3)) 25
set_id \$((2356 + 0)) 1; set_id \$((2356 + 1)) 1; set_id \$((2356 + 2)) 4; set_id \$((2356 + 3)) 4
# DCA 1: inputs 1-4; DCA 2: inputs 3, 4 and the stereo input 13/14.
set_id \$(dca_id 0 153) 1200; set_id \$(dca_id 0 156) \$((0x000F))
set_id \$(dca_id 1 153) 1050; set_id \$(dca_id 1 156) \$((0x300C))
auxes=(1200 1100 1000 1200 800 1150)
for n in \$(seq 0 5); do set_id \$(out_id \$n 58) \${auxes[\$n]}; done
for n in 0 1; do set_id \$(fx_id \$n 106) \$((1000 + 100 * n)); done
set_id \$(out_id 8 58) 1200
printf '[app]\nLINK=tcp\n' > nativecfg.ini
"$build/tools/kt40_screenshot" "$out" --brief
SH
chmod +x "$work/shoot.sh"
unshare -rn sh -c 'ip link set lo up && xvfb-run -a -s "-screen 0 1280x1024x24" "$0"' "$work/shoot.sh"
