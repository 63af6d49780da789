#!/usr/bin/env bash
# Runs a test inside a private network namespace that holds only loopback, so
# the surface's fixed ports never clash between tests run in parallel and no
# packet can leave the machine.
set -eu
exec unshare -rn sh -c 'ip link set lo up && exec "$@"' sh "$@"
