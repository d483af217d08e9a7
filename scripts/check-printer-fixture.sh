#!/usr/bin/env bash
# Serves tests/fixtures/*.snmprec with snmpsim on a free loopback port and
# walks the simulated printer with snmpwalk (SNMPv1 and v2c). Prints the walk;
# fails when snmpsim does not answer or a walk breaks off.
#
#   scripts/check-printer-fixture.sh [community]     (default: printer)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
community="${1:-printer}"
work="$(mktemp -d /tmp/zil-snmpsim-check-XXXXXX)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

mkdir -p "$work/data" "$work/cache"
cp "$root"/tests/fixtures/*.snmprec "$work/data/"
chmod -R a+rX "$work"
chmod a+rwx "$work/cache"

port="$(/usr/bin/python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
drop=()
[ "$(id -u)" -eq 0 ] && drop=(--process-user=nobody --process-group=nogroup)
snmpsimd --data-dir="$work/data" --cache-dir="$work/cache" --logging-method=stdout \
  --agent-udpv4-endpoint="127.0.0.1:$port" "${drop[@]}" >"$work/log" 2>&1 &
pid=$!

for _ in $(seq 1 60); do
  if snmpget -v2c -c "$community" -r0 -t1 -On "127.0.0.1:$port" 1.3.6.1.2.1.1.2.0 >/dev/null 2>&1; then
    break
  fi
  if ! kill -0 "$pid" 2>/dev/null; then cat "$work/log" >&2; exit 1; fi
  sleep 0.5
done

snmpwalk -v1 -c "$community" -On -r1 -t2 "127.0.0.1:$port" 1.3 >"$work/v1.txt"
snmpwalk -v2c -c "$community" -On -r1 -t2 "127.0.0.1:$port" 1.3 >"$work/v2c.txt"
records=$(wc -l < "$root/tests/fixtures/$community.snmprec")
echo "# $community: $(wc -l < "$work/v2c.txt") objects walked (v2c), $(wc -l < "$work/v1.txt") (v1), $records records" >&2
cat "$work/v2c.txt"
