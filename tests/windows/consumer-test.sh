#!/usr/bin/env bash
# A consumer of zil.dll under wine reads the full status of the simulated
# printer: printer state, input trays, toner supplies and alerts, compared
# with the fixture's values. The LoadLibrary consumer
# (examples/windows_status.c) is given the DLL's path; a program linked
# against an import library (--linked) finds it beside itself.
#
#   consumer-test.sh PREFIX PROGRAM.exe zil.dll SCRATCH_DIR [--linked]
set -uo pipefail
here=$(dirname "$0")
prefix=$1 program=$2 dll=$3 scratch=$4 mode=${5:-}
rm -rf "$scratch" && mkdir -p "$scratch"
args=(127.0.0.2)
if [ "$mode" = --linked ]; then
  mkdir -p "$scratch/app"
  cp "$program" "$dll" "$scratch/app/"
  program=$scratch/app/$(basename "$program")
else
  # LoadLibrary gets the DLL by its Windows path (Z: is wine's root).
  args+=("Z:${dll//\//\\}")
fi
output=$(ZIL_WINE_RUN_AGENTS="$here/start-printer.sh $scratch" \
  "$here/wine-run" "$prefix" "$program" "${args[@]}")
rc=$?
printf '%s\n' "$output"
if ((rc != 0)); then
  echo "consumer-test: $(basename "$program") exited with $rc"
  exit 1
fi
expected=(
  "Status: idle (3)"
  "Input tray 1: Tray 1, "
  "Input tray 2: Tray 2, "
  "Input tray 3: Bypass Tray, "
  "Toner: Black Toner Cartridge, "
  "Toner: Cyan Toner Cartridge, "
  "Alert: Tray 2 is nearly empty "
  "Alert: Black toner is low "
  "Alert: Paper jam in the fuser area "
)
missing=0
for line in "${expected[@]}"; do
  if ! grep -qF -- "$line" <<<"$output"; then
    echo "consumer-test: no line with \"$line\""
    missing=1
  fi
done
exit $missing
