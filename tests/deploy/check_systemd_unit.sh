#!/usr/bin/env bash
# Checks deploy/systemd/zil-serve.service and its sample configuration
# without a running systemd:
#   1. `systemd-analyze verify` on a copy whose ExecStart names the built tool
#      says nothing about the unit (it warns about unknown keys and bad values
#      without failing, so its words count as failures here);
#   2. the hardening settings are there, and systemd's own exposure score of
#      the unit stays at most 1.5 (of 10);
#   3. the unit's command line starts the exporter with a credentials
#      directory (%d) made as its LoadCredential= lines say: the sample
#      configuration as shipped, then with its SNMPv3 module switched on and
#      the pass phrase files its comment names.
# Exit 77 (skipped) only when systemd-analyze cannot verify even a trivial
# unit on this machine.
#   check_systemd_unit.sh SOURCE_DIR ZIL_TOOL
set -euo pipefail
source_dir="$1"
zil="$2"
unit_src="$source_dir/deploy/systemd/zil-serve.service"
conf_src="$source_dir/deploy/systemd/zil-serve.conf"
tmp="$(mktemp -d "${ZIL_TEST_TMP:-/tmp}/zil-unit-XXXXXX" 2>/dev/null || mktemp -d /tmp/zil-unit-XXXXXX)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill -9 "$server_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}

command -v systemd-analyze >/dev/null || fail "systemd-analyze is missing (Debian package systemd, installed by scripts/setup)"
[ -x "$zil" ] || fail "the tool $zil was not built"

# ------------------------------------------------------------- 1. verify
mkdir "$tmp/trivial" "$tmp/unit"
printf '[Service]\nExecStart=/bin/true\n' >"$tmp/trivial/zil-trivial.service"
if ! systemd-analyze verify "$tmp/trivial/zil-trivial.service" >"$tmp/trivial.log" 2>&1; then
  echo "SKIPPED: systemd-analyze cannot verify even a trivial unit here:"
  cat "$tmp/trivial.log"
  exit 77
fi

grep -q '^ExecStart=/usr/local/bin/zil ' "$unit_src" || fail "ExecStart does not start with /usr/local/bin/zil"
unit="$tmp/unit/zil-serve.service"
sed "s|^ExecStart=/usr/local/bin/zil |ExecStart=$zil |" "$unit_src" >"$unit"
status=0
systemd-analyze verify "$unit" >"$tmp/verify.log" 2>&1 || status=$?
if [ "$status" -ne 0 ] || grep -q 'zil-serve' "$tmp/verify.log"; then
  cat "$tmp/verify.log"
  fail "systemd-analyze verify finds fault with the unit (exit $status)"
fi

# ------------------------------------------------------------- 2. hardening
required=(
  "DynamicUser=yes" "ProtectSystem=strict" "ProtectHome=yes" "PrivateTmp=yes" "PrivateDevices=yes"
  "NoNewPrivileges=yes" "CapabilityBoundingSet=" "AmbientCapabilities=" "RestrictSUIDSGID=yes"
  "RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX" "SystemCallFilter=@system-service"
  "SystemCallArchitectures=native" "RestrictNamespaces=yes" "MemoryDenyWriteExecute=yes"
  "LockPersonality=yes" "ProtectKernelTunables=yes" "ProtectKernelModules=yes" "ProtectControlGroups=yes"
)
for setting in "${required[@]}"; do
  grep -qxF "$setting" "$unit_src" || fail "the unit lacks the line $setting"
  # A later line of the same key would add to it or undo it; only further
  # system call exclusions (~) narrow a setting.
  others="$(grep "^${setting%%=*}=" "$unit_src" | grep -vxF "$setting" | grep -v "^SystemCallFilter=~" || true)"
  [ -z "$others" ] || fail "the unit weakens $setting with: $others"
done
# The user is made at start; a named one would own files and outlive it.
! grep -qE '^(User|Group)=' "$unit_src" || fail "the unit names a user or group instead of the dynamic one"
if ! (cd "$tmp/unit" && systemd-analyze security --offline=true --threshold=15 zil-serve.service) >"$tmp/security.log" 2>&1; then
  grep -v '✓' "$tmp/security.log" || true
  fail "systemd rates the unit's exposure above 1.5"
fi

# ------------------------------------------------------------- 3. start
# The command line as systemd would run it, %d aside.
read -r -a argv <<<"$(sed -n 's/^ExecStart=//p' "$unit")"
listen_index=-1
for i in "${!argv[@]}"; do
  [ "${argv[$i]}" = "--listen" ] && listen_index=$((i + 1))
done
[ "$listen_index" -gt 0 ] || fail "ExecStart gives no --listen"
# Another exporter may hold the unit's port: the test takes a free one.
argv[$listen_index]="${argv[$listen_index]%:*}:0"

# Files that the LoadCredential= lines name, and what stands for them here.
declare -A stand_in=(
  [/etc/zil/zil-serve.conf]="$tmp/zil-serve.conf"
  [/etc/zil/auth.pass]="$tmp/auth.pass"
  [/etc/zil/priv.pass]="$tmp/priv.pass"
)
echo "authentication phrase" >"$tmp/auth.pass"
echo "privacy phrase" >"$tmp/priv.pass"

# Starts the exporter with a credentials directory made from the given
# LoadCredential= values (ID:PATH), checks that it lists `modules`, answers
# /metrics and stops on SIGTERM with exit code 0.
run_exporter() {
  local modules="$1"
  shift
  local creds="$tmp/credentials"
  rm -rf "$creds"
  mkdir -m 0700 "$creds"
  for credential in "$@"; do
    local id="${credential%%:*}" path="${credential#*:}"
    [ -n "${stand_in[$path]:-}" ] || fail "LoadCredential= names $path, which this test does not know"
    cp "${stand_in[$path]}" "$creds/$id"
  done
  local args=()
  for a in "${argv[@]}"; do
    a="${a//%d/$creds}"
    [[ "$a" != *%* ]] || fail "ExecStart uses a specifier this test cannot stand in for: $a"
    args+=("$a")
  done
  local log="$tmp/serve.log"
  "${args[@]}" 2>"$log" &
  server_pid=$!
  local port=""
  for _ in $(seq 1 100); do
    port="$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$log")"
    [ -n "$port" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$port" ]; then
    cat "$log"
    fail "the exporter did not start from the unit's command line"
  fi
  grep -q "modules $modules)" "$log" || { cat "$log"; fail "the exporter did not load the modules $modules"; }
  curl -sf --max-time 5 "http://127.0.0.1:$port/metrics" >"$tmp/metrics.txt" || fail "no answer on /metrics"
  grep -q '^zil_exporter_workers ' "$tmp/metrics.txt" || fail "/metrics lacks zil_exporter_workers"
  kill -TERM "$server_pid"
  for _ in $(seq 1 100); do
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  local code=0
  kill -0 "$server_pid" 2>/dev/null && fail "the exporter did not stop within 10 s of SIGTERM"
  wait "$server_pid" || code=$?
  server_pid=""
  [ "$code" -eq 0 ] || { cat "$log"; fail "the exporter stopped with exit code $code"; }
}

mapfile -t unit_credentials < <(sed -n 's/^LoadCredential=//p' "$unit")
[ "${#unit_credentials[@]}" -gt 0 ] || fail "the unit loads no credential"

# The sample as shipped.
cp "$conf_src" "$tmp/zil-serve.conf"
run_exporter "public" "${unit_credentials[@]}"

# The sample's SNMPv3 module switched on, with the LoadCredential= lines its
# comment asks for.
sed -E 's/^#(\[[^]]+\]|[a-z_]+ = .*)$/\1/' "$conf_src" >"$tmp/zil-serve.conf"
grep -qx '\[secure\]' "$tmp/zil-serve.conf" || fail "the sample has no SNMPv3 module [secure] to switch on"
mapfile -t sample_credentials < <(sed -n 's/^#[[:space:]]*LoadCredential=//p' "$conf_src")
[ "${#sample_credentials[@]}" -eq 2 ] || fail "the sample names ${#sample_credentials[@]} LoadCredential= lines, not 2"
run_exporter "public, secure" "${unit_credentials[@]}" "${sample_credentials[@]}"

echo "unit verified, hardened, and starting the exporter with the sample configuration"
