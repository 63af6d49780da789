#!/usr/bin/env bash
# Pictures of the real window for the README, taken under Xvfb: the home
# page and the custom widgets,
# the shared helpers and the identity message from kt40_screenshot, and the
# start-up options window of kt40 started with DEBUG=yes.
# Usage: scripts/screenshots.sh [build folder] (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
docs="$root/docs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
screen="-screen 0 1280x1024x24"

cd "$work"
# The device list opens at start-up (UDP without a mixer): its search asks
# loopback only.
printf '[app]\nDISCOVER=127.0.0.1\n' > nativecfg.ini
xvfb-run -a -s "$screen" "$build/tools/kt40_screenshot" "$docs"

printf '[app]\nDEBUG=yes\nDISCOVER=127.0.0.1\n' > nativecfg.ini
cat > options.sh <<SH
#!/usr/bin/env bash
"$build/app/kt40" >/dev/null 2>&1 &
pid=\$!
sleep 2
# The 560 x 350 window sits centred on the 1280 x 1024 screen.
import -window root -crop 560x350+360+337 "$docs/screenshot_options.png"
kill \$pid
SH
chmod +x options.sh
xvfb-run -a -s "$screen" ./options.sh
# The fader layers against kt40-mixer (in a private network namespace).
"$root/scripts/layer_shots.sh" "$build" "$docs"
# The device list with four simulators (on a private network of its own).
"$root/scripts/device_list_shots.sh" "$build" "$docs"
echo "pictures in $docs"
