#!/usr/bin/env bash
# The program as a user starts it: exit codes and the exact texts.
set -u
kt40=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# The default scene file lands here, not in the shared /tmp.
export TMPDIR="$work"
# A UDP link without a mixer opens the device list at start-up: its search
# asks loopback only.
printf '[app]\nDISCOVER=127.0.0.1\n' > nativecfg.ini
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; else echo "ok: $1"; fi; }

out=$("$kt40" -x 2>/dev/null); rc=$?
check "unknown option exits 1" '[ $rc -eq 1 ]'
check "unknown option message" 'grep -qx "unknow parameter '"'"'-x'"'"'!" <<<"$out"'

out=$("$kt40" -ps 2>/dev/null); rc=$?
check "option without its value exits 1" '[ $rc -eq 1 ]'

# Help and version: printed, code 0, nothing written, no display needed.
rm -f preset.bin
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$kt40" --help 2>&1); rc=$?
check "--help exits 0" '[ $rc -eq 0 ]'
check "--help names every option" 'for o in -mkdef -wdc -ps -pr -log6951 --help --version; do grep -q -- "^  $o" <<<"$out" || exit 1; done'
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$kt40" --version 2>&1); rc=$?
check "--version exits 0" '[ $rc -eq 0 ]'
check "--version prints the version" 'grep -Eqx "kt40 v1\.0\.[0-9]{2}\.[0-9]{4}" <<<"$out"'
check "help and version write no file" '[ ! -e preset.bin ]'

# No display: one line that says so, a code that is not 0, before any
# abort inside the widget library. The options are read first.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$kt40" 2>&1); rc=$?
check "no display exits 3" '[ $rc -eq 3 ]'
check "no display: one line naming it" '[ "$(wc -l <<<"$out")" = 1 ] && grep -q "no display" <<<"$out" && grep -q DISPLAY <<<"$out"'
out=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=unix:9999 "$kt40" 2>&1); rc=$?
check "a display that cannot be opened exits 3" '[ $rc -eq 3 ]'
check "a display that cannot be opened: one line naming it" '[ "$(wc -l <<<"$out")" = 1 ] && grep -q "no display: .*unix:9999" <<<"$out"'
# Qt's own platform option is a display of its own.
timeout 3 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$kt40" -platform offscreen >/dev/null 2>&1; rc=$?
check "-platform offscreen runs without a display" '[ $rc -eq 124 ]'
rm -f preset.bin

# Started normally it keeps running until closed: still alive after 3 s.
timeout 3 "$kt40" -ps 1 >out.txt 2>err.txt; rc=$?
check "runs until stopped" '[ $rc -eq 124 ]'
check "prints the start-up lines" 'grep -q "parse cmdline finished!" out.txt && grep -q "^local device: " out.txt'
# -mkdef makes the default scene file and ends before any window: with a
# platform plugin that does not exist, creating the application would abort.
out=$(QT_QPA_PLATFORM=no-such-platform "$kt40" -mkdef 2>&1); rc=$?
check "-mkdef exits 0" '[ $rc -eq 0 ]'
check "-mkdef leaves preset.bin of 196608 bytes" '[ "$(stat -c %s preset.bin 2>/dev/null)" = 196608 ]'
check "-mkdef opens no window" '! grep -q "parsing cmdline" <<<"$out"'
mkdir blocks && (cd blocks && split -b 12288 ../preset.bin b_)
check "sixteen identical blocks" '[ "$(ls blocks | wc -l)" = 16 ] && [ "$(md5sum blocks/* | cut -d" " -f1 | sort -u | wc -l)" = 1 ]'
# One byte short: written anew.
truncate -s 196607 preset.bin
QT_QPA_PLATFORM=no-such-platform "$kt40" -mkdef >/dev/null 2>&1
check "a short file is rewritten" '[ "$(stat -c %s preset.bin)" = 196608 ] && cmp -s preset.bin <(cat blocks/*)'

# Starts the surface in the background and waits (at most 30 s) until its
# output holds the line; then stops it. Fails when it ended first.
run_until() {
  local pattern=$1; shift
  "$@" >run.txt 2>&1 &
  local pid=$! waited=0
  while ! grep -qF -- "$pattern" run.txt; do
    if ! kill -0 $pid 2>/dev/null || [ $waited -ge 300 ]; then
      kill $pid 2>/dev/null; wait $pid 2>/dev/null; return 1
    fi
    sleep 0.1; waited=$((waited + 1))
  done
  # Still running once the line is out: it ran on.
  sleep 0.5
  kill -0 $pid 2>/dev/null; local alive=$?
  kill $pid 2>/dev/null; wait $pid 2>/dev/null
  return $alive
}

# The default scene file cannot be written: the console says which path and
# why, and the surface runs on without it; -mkdef ends with code 2.
mkdir -p places/dir/preset.bin places/ro
chmod 555 places/ro
for case in "missing:$work/places/missing:No such file or directory" \
            "directory in its place:$work/places/dir:Is a directory" \
            "read-only folder:$work/places/ro:Permission denied"; do
  IFS=: read -r what dir why <<<"$case"
  if [ "$what" = "read-only folder" ] && [ "$(id -u)" = 0 ]; then
    echo "skip: $what (root writes anyway)"; continue
  fi
  msg="preset.bin could not be written: $dir/preset.bin: $why"
  TMPDIR="$dir" run_until "$msg" "$kt40"
  check "preset.bin, $what: reported and the surface runs on" '[ $? -eq 0 ]'
  out=$(TMPDIR="$dir" QT_QPA_PLATFORM=no-such-platform "$kt40" -mkdef 2>&1); rc=$?
  check "-mkdef, $what: exits 2" '[ $rc -eq 2 ]'
  check "-mkdef, $what: says which path and why, once" '[ "$(grep -cxF "$msg" <<<"$out")" = 1 ]'
done
check "no temporary files left behind" '[ -z "$(find places -type f)" ]'

# -mkdef refuses what every other command line refuses, before any window.
out=$(QT_QPA_PLATFORM=no-such-platform "$kt40" -mkdef -foo 2>&1); rc=$?
check "-mkdef -foo exits 1" '[ $rc -eq 1 ]'
check "-mkdef -foo names the option" 'grep -qx "unknow parameter '"'"'-foo'"'"'!" <<<"$out"'
out=$(QT_QPA_PLATFORM=no-such-platform "$kt40" -mkdef -ps 2>&1); rc=$?
check "-mkdef -ps without its value exits 1" '[ $rc -eq 1 ]'

# The console names the settings file and what of it is skipped.
printf '[app]\n; %s\nDISCOVER=127.0.0.1\n' "$(head -c 5000 /dev/zero | tr '\0' x)" > nativecfg.ini
run_until "settings: $work/nativecfg.ini line 2 is longer than 4096 bytes; skipped" "$kt40"
check "an over-long settings line is reported" '[ $? -eq 0 ] && grep -qx "settings: $work/nativecfg.ini" run.txt'

# Without one in the working directory, the user's configuration folder.
mkdir -p elsewhere home/.config/kt40
printf '[app]\nLINK=none\nDISCOVER=127.0.0.1\n' > home/.config/kt40/nativecfg.ini
(cd elsewhere && HOME="$work/home" XDG_CONFIG_HOME= run_until "parse cmdline finished!" "$kt40")
check "settings from ~/.config/kt40 when the working directory has none" \
  'grep -qx "settings: $work/home/.config/kt40/nativecfg.ini" elsewhere/run.txt'
# A FIFO in the settings file's place is refused with a console line and the
# surface starts; it would otherwise wait for a writer before any window.
# Without its settings the search could reach the network: run with none.
mkdir -p fifo && mkfifo fifo/nativecfg.ini
if unshare -rn true 2>/dev/null; then
  (cd fifo && run_until "parse cmdline finished!" unshare -rn "$kt40")
  check "a FIFO as settings file is refused and the surface starts" \
    '[ $? -eq 0 ] && grep -qx "settings: $work/fifo/nativecfg.ini is not a regular file; ignored" fifo/run.txt'
else
  echo "skip: FIFO as settings file (no network namespaces here)"
fi
exit $fail
