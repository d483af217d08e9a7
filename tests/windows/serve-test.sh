#!/usr/bin/env bash
# zil.exe serve under wine: a probe of the simulated printer answers the
# series and values of the Linux exporter (tests/fixtures/printer_probe.prom,
# which the Linux tests hold to as well), promtool accepts its pages, and
# Ctrl-C (wine turns SIGINT into the console's Ctrl-C event) stops it
# cleanly with status 0. --web-config, which needs TLS that the Windows
# build lacks, stops the start with a sentence.
#
#   serve-test.sh PREFIX zil.exe SCRATCH_DIR
# wine-run starts the printer and the exporter in a namespace and runs this
# script again inside it as the client: serve-test.sh --client SCRATCH_DIR.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
port=9631

if [ "${1:-}" = --client ]; then
  scratch=$2 out=$ZIL_WINE_RUN_OUTPUT pid=$ZIL_WINE_RUN_PID
  for ((i = 0; i < 240; i++)); do
    grep -q "listening on" "$out" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
  done
  grep -q "zil serve: listening on http://127.0.0.1:$port/" "$out" || { echo "serve-test: the exporter did not start"; exit 1; }
  fail=0
  for page in "probe?target=127.0.0.2" metrics; do
    name=${page%%\?*}
    /usr/bin/python3 - "http://127.0.0.1:$port/$page" "$scratch/$name.txt" <<'PY' || fail=1
import sys, urllib.request
with urllib.request.urlopen(sys.argv[1], timeout=30) as r:
    body = r.read()
    if r.status != 200 or r.headers["Content-Type"] != "text/plain; version=0.0.4; charset=utf-8":
        sys.exit("serve-test: %s answered %d, %s" % (sys.argv[1], r.status, r.headers["Content-Type"]))
open(sys.argv[2], "wb").write(body)
PY
    promtool check metrics <"$scratch/$name.txt" || { echo "serve-test: promtool refuses /$page"; fail=1; }
  done
  sed 's/^zil_probe_duration_seconds .*/zil_probe_duration_seconds DURATION/' "$scratch/probe.txt" >"$scratch/probe.normal"
  diff -u "$here/../fixtures/printer_probe.prom" "$scratch/probe.normal" || { echo "serve-test: the probe page differs"; fail=1; }
  kill -INT "$pid"
  exit $fail
fi

prefix=$1 program=$2 scratch=$3
rm -rf "$scratch" && mkdir -p "$scratch"
output=$(ZIL_WINE_RUN_AGENTS="$here/start-printer.sh $scratch" ZIL_WINE_RUN_CLIENT="$here/serve-test.sh --client $scratch" \
  "$here/wine-run" "$prefix" "$program" serve --listen "127.0.0.1:$port")
rc=$?
printf '%s\n' "$output"
if ((rc != 0)); then
  echo "serve-test: failed with status $rc"
  exit 1
fi
grep -q "^zil serve: stopped" <<<"$output" || { echo "serve-test: the exporter did not stop cleanly"; exit 1; }

refused=$("$here/wine-run" "$prefix" "$program" serve --listen "127.0.0.1:$port" --web-config web.yml)
rc=$?
refused=${refused//$'\r'/}
expected="zil: --web-config (TLS and basic authentication) is not available in the Windows build of zil; run the \
exporter behind a TLS proxy, or on Linux."
if ((rc != 1)) || [ "$refused" != "$expected" ]; then
  printf 'serve-test: --web-config gave status %d and:\n%s\n' "$rc" "$refused"
  exit 1
fi
echo "serve-test: ok"
