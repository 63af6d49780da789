#!/usr/bin/env bash
# Runs a test program in a private network namespace that holds only its own
# loopback, so that fixed ports (8086, 8087) never clash with other tests or
# with a real surface on this machine. Exit 77 (skipped) where namespaces are
# not allowed.
set -u
if ! unshare -rn true 2>/dev/null; then
  echo "network namespaces are not available here: skipped"
  exit 77
fi
exec unshare -rn sh -c 'ip link set lo up && exec "$@"' netns_run "$@"
