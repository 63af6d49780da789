#!/usr/bin/env bash
# The program as a user starts it: exit codes and the exact texts.
set -u
kt40=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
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
exit $fail
