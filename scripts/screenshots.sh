#!/usr/bin/env bash
# Takes every picture in docs/: the home page, the custom widgets, the
# shared helpers and the identity message from kt40_screenshot, the start-up
# options window of kt40 started with DEBUG=yes, the resource contact sheet,
# and then every page and dialog against kt40-mixer through the *_shots.sh
# scripts. Each runs in a private network namespace under Xvfb.
# Usage: scripts/screenshots.sh [build folder] (default: build)
# Needs kt40, kt40-mixer, kt40_screenshot and kt40_res_sheet built.
# shellcheck source=scripts/shots_lib.sh
source "$(dirname "$0")/shots_lib.sh" "${1:-}" "$(dirname "$0")/../docs"

if [ ! -x "$build/tools/kt40_res_sheet" ]; then
  echo "$build/tools/kt40_res_sheet is missing: build it first" >&2
  exit 1
fi

home_shots() {
  # The device list opens at start-up (UDP without a mixer): its search asks
  # loopback only.
  settings DISCOVER=127.0.0.1
  shoot
}

options_shot() {
  settings DEBUG=yes DISCOVER=127.0.0.1
  "$build/app/kt40" >"$work/options.log" 2>&1 &
  local pid=$!
  sleep 2
  # The 560 x 350 window sits centred on the 1280 x 1024 screen.
  import -window root -crop 560x350+360+337 "$out/screenshot_options.png"
  kill $pid
  wait $pid 2>/dev/null || true
  echo "saved: $out/screenshot_options.png"
}

echo "== home page, widgets, helpers, options window, resource sheet"
shots_run home_shots
shots_run options_shot
QT_QPA_PLATFORM=offscreen "$build/tools/kt40_res_sheet" "$out/res_contact_sheet.png"

failed=()
for part in layer brief input dynamics efx send scene setting network player device_list; do
  echo "== $part"
  "$root/scripts/${part}_shots.sh" "$build" "$out" || failed+=("$part")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "pictures missing from: ${failed[*]}" >&2
  exit 1
fi
echo "pictures in $out"
