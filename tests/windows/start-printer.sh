#!/bin/sh
# Starts the simulated printer (snmpsim with tests/fixtures/printer.snmprec,
# communities "public" and "printer") at 127.0.0.2:161 in the current network
# namespace and waits, bounded, until it answers. Run by wine-run as the
# ZIL_WINE_RUN_AGENTS hook of programs that are not GoogleTest programs;
# wine-run stops it with the namespace.
#
#   start-printer.sh SCRATCH_DIR
set -u
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
dir=$1
fixture=$(dirname "$0")/../fixtures/printer.snmprec
mkdir -p "$dir/data" "$dir/cache"
for community in public printer; do cp "$fixture" "$dir/data/$community.snmprec"; done
chmod 0755 "$dir" "$dir/data" && chmod 0644 "$dir"/data/* && chmod 0777 "$dir/cache"
user=""
[ "$(id -u)" -eq 0 ] && user="--process-user=nobody --process-group=nogroup"
# shellcheck disable=SC2086
HOME=$dir setsid snmpsimd --data-dir="$dir/data" --cache-dir="$dir/cache" --logging-method=stdout \
  --agent-udpv4-endpoint=127.0.0.2:161 $user >"$dir/snmpsim.log" 2>&1 </dev/null &
i=0
while [ $i -lt 60 ]; do
  if snmpget -v2c -c public -t 0.5 -r 0 -M /dev/null 127.0.0.2:161 1.3.6.1.2.1.1.2.0 >/dev/null 2>&1; then
    exit 0
  fi
  i=$((i + 1))
done
echo "start-printer.sh: the simulated printer did not answer; its log:" >&2
cat "$dir/snmpsim.log" >&2
exit 1
