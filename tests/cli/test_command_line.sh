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

# A temporary directory that cannot be written: -mkdef still ends with 0,
# and the surface runs without the file.
TMPDIR="$work/missing" QT_QPA_PLATFORM=no-such-platform "$kt40" -mkdef >/dev/null 2>&1; rc=$?
check "-mkdef without a writable directory exits 0" '[ $rc -eq 0 ]'
TMPDIR="$work/missing" timeout 3 "$kt40" >/dev/null 2>&1; rc=$?
check "runs without a writable temporary directory" '[ $rc -eq 124 ]'
exit $fail
