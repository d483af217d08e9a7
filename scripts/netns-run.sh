#!/usr/bin/env bash
# Runs a command inside a fresh network namespace whose loopback is up, so
# agents can listen on port 161 at 127.0.0.x without touching the host's
# network; the namespace (and anything left running in it) is removed on exit.
#
#   scripts/netns-run.sh build/tests/test_api --gtest_filter='*Port161*'
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 command [args...]" >&2
  exit 2
fi

ns="zil-$$-run"
cleanup() {
  for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -9 "$pid" 2>/dev/null || true; done
  ip netns del "$ns" 2>/dev/null || true
}
trap cleanup EXIT INT TERM

if ! ip netns add "$ns" 2>/dev/null; then
  echo "$0: cannot create a network namespace (needs root or CAP_SYS_ADMIN)" >&2
  exit 77
fi
ip -n "$ns" link set lo up
status=0
ip netns exec "$ns" "$@" || status=$?
exit "$status"
