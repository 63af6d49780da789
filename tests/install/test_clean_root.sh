#!/usr/bin/env bash
# The Debian package on a clean Debian 12: a minimal root made with
# debootstrap, the package's own Depends installed there with apt (nothing
# recommended), then `dpkg -i` of the package. The installed kt40 is started
# from /usr/bin on a real X display (Xvfb outside the root, its socket bound
# in) against the installed kt40-mixer, in a private network namespace, until
# it has read the mixer. Last, `dpkg -r` takes every installed file away.
# Only the throwaway root changes; the system running the test does not.
#
#   test_clean_root.sh BUILD_DIR
# Needs root (chroot, mounts) and a Debian mirror (KT40_DEBIAN_MIRROR,
# default http://deb.debian.org/debian); skips (77) without root or debootstrap.
set -u
build=$1
mirror=${KT40_DEBIAN_MIRROR:-http://deb.debian.org/debian}

[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root for chroot"; exit 77; }
command -v debootstrap >/dev/null || { echo "skipped: debootstrap is not installed"; exit 77; }
command -v Xvfb >/dev/null || { echo "skipped: Xvfb is not installed"; exit 77; }

work=$(mktemp -d /var/tmp/kt40-clean-root.XXXXXX)
cleanup() {
  # Nothing is left mounted: every mount below lives in a namespace of its own.
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; else echo "ok: $1"; fi; }

cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.txt" 2>&1 \
  || { cat "$work/cpack.txt"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$work"/pkg/kt40-surface_*_amd64.deb | head -1)
echo "package: $(basename "$deb")"

root="$work/root"
made=0
for attempt in 1 2; do
  if debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.txt" 2>&1; then
    made=1; break
  fi
  echo "debootstrap attempt $attempt failed:"; tail -5 "$work/debootstrap.txt"
  rm -rf --one-file-system "$root"
done
[ $made -eq 1 ] || { echo "FAIL: no clean Debian 12 root from $mirror"; exit 1; }
check "the root is a clean Debian 12 without Qt" \
  'grep -q "^VERSION_ID=\"12\"" "$root/etc/os-release" && ! chroot "$root" dpkg-query -W libqt6core6 >/dev/null 2>&1'

cp "$deb" "$root/tmp/kt40-surface.deb"
cp /etc/resolv.conf "$root/etc/resolv.conf"
in_root() { unshare -m --propagation private sh -c 'mount -t proc proc "$0/proc" && chroot "$0" /bin/bash -c "$1"' "$root" "$1"; }

# The package's dependencies as apt finds them in Debian, then dpkg -i.
cat >"$root/tmp/install.sh" <<'SH'
export DEBIAN_FRONTEND=noninteractive
deb=/tmp/kt40-surface.deb
# Each group's first alternative, without version relations (apt picks the
# archive's version; dpkg checks the relation below).
deps=$(dpkg-deb -f $deb Depends | tr ',' '\n' | sed -E 's/\|.*//; s/\(.*\)//; s/ //g' | grep .)
apt-get update -qq >/tmp/apt.txt 2>&1 &&
  apt-get install -y -qq --no-install-recommends $deps >>/tmp/apt.txt 2>&1 || { tail -20 /tmp/apt.txt; exit 3; }
dpkg -i $deb || exit 4
dpkg-query -W -f='${Status}\n' kt40-surface
SH
in_root "bash /tmp/install.sh" >"$work/install.txt" 2>&1
rc=$?
cat "$work/install.txt"
check "apt installs the package's Depends from Debian 12" '[ $rc -ne 3 ]'
check "dpkg -i installs the package" '[ $rc -eq 0 ] && grep -qx "install ok installed" "$work/install.txt"'

# Started from the menu: the user's settings folder, a real X display.
cat >"$root/tmp/run.sh" <<'SH'
work=/tmp/menu-run
mkdir -p $work/cwd $work/home/.config/kt40
printf '[app]\nLINK=tcp\n' >$work/home/.config/kt40/nativecfg.ini
cd $work/cwd
kt40-mixer --state $work/state.json --quiet >$work/mixer.txt 2>&1 &
mixer=$!
for _ in $(seq 100); do grep -q "control port" $work/mixer.txt && break; sleep 0.1; done
HOME=$work/home XDG_CONFIG_HOME= kt40 >$work/kt40.txt 2>&1 &
surface=$!
for _ in $(seq 900); do grep -q "read finished!" $work/kt40.txt && break; sleep 0.1; done
echo "kt40 is $(command -v kt40)"
kill $surface $mixer 2>/dev/null
wait $surface $mixer 2>/dev/null
cat $work/kt40.txt
SH
if [ $rc -eq 0 ]; then
  unshare -n -m --propagation private sh -c '
    root=$0
    ip link set lo up || exit 1
    mount -t proc proc "$root/proc" || exit 1
    mkdir -p "$root/tmp/.X11-unix"
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 >/dev/null 2>&1 3>"$root/../display" &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$root/../display" ] && break; sleep 0.1; done
    mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
    DISPLAY=:$(cat "$root/../display") chroot "$root" /bin/bash /tmp/run.sh
    kill $xvfb' "$root" >"$work/run.txt" 2>&1
  check "kt40 runs from its installed path" 'grep -qx "kt40 is /usr/bin/kt40" "$work/run.txt"'
  check "the installed kt40 reads the installed kt40-mixer on X" 'grep -q "read finished!" "$work/run.txt"'
  check "it says which settings file it uses" \
    'grep -qx "settings: /tmp/menu-run/home/.config/kt40/nativecfg.ini" "$work/run.txt"'
  [ $fail -eq 0 ] || cat "$work/run.txt"

  in_root "dpkg -r kt40-surface >/dev/null && ! ls /usr/bin/kt40 /usr/bin/kt40-mixer /usr/share/applications/kt40.desktop /usr/share/kt40 2>/dev/null" \
    >"$work/remove.txt" 2>&1
  removed=$?
  check "dpkg -r removes every installed file" '[ $removed -eq 0 ]' || cat "$work/remove.txt"
fi
exit $fail
