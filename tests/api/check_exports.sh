#!/usr/bin/env bash
# Checks the dynamic symbol table of libzil.so: exactly the 36 Zil functions,
# plus members, vtables and typeinfo of the two option classes, nothing else.
set -euo pipefail
lib=${1:?usage: check_exports.sh libzil.so [nm]}
nm=${2:-nm}

expected=(
  ZilInit ZilUnInit ZilCommandString ZilCommandInteger ZilTransportAvailable
  ZilFindDeviceSNMP ZilFindDeviceSNMPEx ZilFindAddFilter ZilFindClearFilter
  ZilFindResetPosition ZilGetDeviceNext ZilInitDevice ZilInitDeviceEx
  ZilIsSupportedOID ZilRefreshOptions ZilGetOptionValueBoolean
  ZilGetOptionValueInteger ZilGetOptionValueUInteger ZilGetOptionValueString
  ZilGetPrinterInfo ZilGetNumberOfStorageInfo ZilGetNumberOfDeviceInfo
  ZilGetNumberOfInputTrayInfo ZilGetNumberOfOutputTrayInfo ZilGetNumberOfTonerInfo
  ZilGetNumberOfAlertInfo ZilGetNumberOfJobInfo ZilGetStorageInfo ZilGetDeviceInfo
  ZilGetInputTrayInfo ZilGetOutputTrayInfo ZilGetTonerInfo ZilGetAlertInfo
  ZilGetJobInfo ZilGetCharSet ZilCancelJob
)
if [ ${#expected[@]} -ne 36 ]; then echo "expected list has ${#expected[@]} names"; exit 1; fi

# "<type> <name>" of every defined dynamic symbol, names demangled.
table=$("$nm" -D --defined-only -C "$lib" | awk '{t=$2; $1=""; $2=""; sub(/^  /, ""); print t " " $0}')
[ -n "$table" ] || { echo "no dynamic symbols in $lib"; exit 1; }

fail=0
for name in "${expected[@]}"; do
  if ! grep -qx "T $name" <<<"$table"; then
    echo "missing exported function: $name"; fail=1
  fi
done

class='(CZilDevCommOption|CZilMirrenHighOption)'
while read -r type name; do
  [ -z "$name" ] && continue
  if [[ " ${expected[*]} " == *" $name "* ]]; then continue; fi
  if [[ $name =~ ^$class:: ]]; then continue; fi
  if [[ $name =~ ^(vtable|typeinfo|typeinfo\ name)\ for\ $class$ ]]; then continue; fi
  echo "unexpected exported symbol: $type $name"; fail=1
done <<<"$table"

count=$(grep -c '^T Zil' <<<"$table" || true)
echo "exported Zil functions: $count"
exit $fail
