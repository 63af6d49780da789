#!/usr/bin/env bash
# The Debian package as a user gets it: built with cpack from this build,
# its dependencies present on this Debian system, unpacked into a throwaway
# root (nothing on the real system changes), and the installed kt40 started
# from its installed path, as the menu would start it, against the installed
# kt40-mixer until it has read the mixer ("read finished!").
#
#   test_install.sh BUILD_DIR NETNS_RUN
set -u
if [ "${1:-}" = --run ]; then
  # Inside a private network namespace: the surface's fixed ports are ours.
  root=$2 work=$3
  cd "$work/menu"   # the working directory of a menu start: no nativecfg.ini
  "$root/usr/bin/kt40-mixer" --state "$work/state.json" --quiet >"$work/mixer.txt" 2>&1 &
  mixer=$!
  for _ in $(seq 100); do grep -q "control port" "$work/mixer.txt" && break; sleep 0.1; done
  HOME="$work/home" XDG_CONFIG_HOME= QT_QPA_PLATFORM=offscreen TMPDIR="$work" \
    "$root/usr/bin/kt40" >"$work/kt40.txt" 2>&1 &
  surface=$!
  for _ in $(seq 900); do grep -q "read finished!" "$work/kt40.txt" && break; sleep 0.1; done
  kill $surface $mixer 2>/dev/null
  wait $surface $mixer 2>/dev/null
  exit 0
fi

build=$1 netns_run=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; else echo "ok: $1"; fi; }

cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.txt" 2>&1
check "cpack builds the package" '[ $? -eq 0 ]' || cat "$work/cpack.txt"
deb=$(ls "$work"/pkg/kt40-surface_*_amd64.deb 2>/dev/null | head -1)
check "named kt40-surface_<version>_amd64.deb" '[ -n "$deb" ]'
[ -n "$deb" ] || exit 1

# Every dependency is a Debian package, and this system has it: dpkg -i
# would install the package here without fetching anything.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
check "depends on the Qt, cJSON and OpenSSL runtime packages" \
  'grep -q "libqt6widgets6" <<<"$depends" && grep -q "libcjson1" <<<"$depends" && grep -q "libssl3" <<<"$depends"'
missing=""
IFS=',' read -ra groups <<<"$depends"
for group in "${groups[@]}"; do
  met=0
  IFS='|' read -ra alternatives <<<"$group"
  for alt in "${alternatives[@]}"; do
    name=$(sed -E 's/^ *([^ (]+).*/\1/' <<<"$alt")
    rel=$(sed -nE 's/.*\(([<>=]+) *([^)]+)\).*/\1 \2/p' <<<"$alt")
    have=$(dpkg-query -W -f='${Status} ${Version}' "$name" 2>/dev/null) || continue
    grep -q "ok installed" <<<"$have" || continue
    if [ -n "$rel" ]; then
      op=${rel%% *} want=${rel#* }
      case $op in '>=') op=ge ;; '<=') op=le ;; '>>') op=gt ;; '<<') op=lt ;; '=') op=eq ;; esac
      dpkg --compare-versions "${have##* }" "$op" "$want" || continue
    fi
    met=1
  done
  [ $met -eq 1 ] || missing="$missing [$group]"
done
check "every dependency is installed here${missing:+ (missing:$missing)}" '[ -z "$missing" ]'

root="$work/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/kt40 usr/bin/kt40-mixer usr/share/applications/kt40.desktop \
         usr/share/icons/hicolor/48x48/apps/kt40.png usr/share/icons/hicolor/256x256/apps/kt40.png \
         usr/share/kt40/id_24ch.h; do
  check "installs /$f" '[ -s "$root/$f" ]'
done
check "the menu entry starts kt40 with its icon" \
  'grep -qx "Exec=kt40" "$root/usr/share/applications/kt40.desktop" && grep -qx "Icon=kt40" "$root/usr/share/applications/kt40.desktop"'
if command -v desktop-file-validate >/dev/null; then
  check "the menu entry is valid" 'desktop-file-validate "$root/usr/share/applications/kt40.desktop"'
fi
check "the icon is a 256 x 256 PNG" \
  '[ "$(python3 -c "import struct,sys; d=open(sys.argv[1],\"rb\").read(24); print(*struct.unpack(\">II\", d[16:24]))" "$root/usr/share/icons/hicolor/256x256/apps/kt40.png")" = "256 256" ]'

# Started from the menu: no settings in the working directory, so the user's
# configuration folder holds them (TCP to the simulator on this computer).
mkdir -p "$work/menu" "$work/home/.config/kt40"
printf '[app]\nLINK=tcp\n' >"$work/home/.config/kt40/nativecfg.ini"
"$netns_run" bash "$0" --run "$root" "$work"
rc=$?
[ $rc -eq 77 ] && exit 77
check "the installed kt40 reads the installed kt40-mixer" 'grep -q "read finished!" "$work/kt40.txt"'
check "it says which settings file it uses" \
  'grep -qx "settings: $work/home/.config/kt40/nativecfg.ini" "$work/kt40.txt"'
[ $fail -eq 0 ] || { echo "--- kt40"; cat "$work/kt40.txt"; echo "--- kt40-mixer"; tail -20 "$work/mixer.txt"; }
exit $fail
