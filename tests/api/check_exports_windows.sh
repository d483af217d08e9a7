#!/usr/bin/env bash
# Checks the export and import tables of zil.dll: it exports exactly the Zil
# functions listed in src/api/exports.map (the Linux export list) plus the
# members, vtables and typeinfo of the two option classes, and it imports only
# from Windows system DLLs (the C++ and GCC runtimes and winpthread are inside).
set -euo pipefail
dll=${1:?usage: check_exports_windows.sh zil.dll [objdump]}
objdump=${2:-x86_64-w64-mingw32-objdump}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
map=$here/../../src/api/exports.map

mapfile -t expected < <(sed -n 's/^[[:space:]]*\(Zil[A-Za-z0-9]*\);$/\1/p' "$map" | sort)
[ ${#expected[@]} -gt 0 ] || { echo "no Zil names in $map"; exit 1; }

dump=$("$objdump" -p "$dll")
# Export lines look like "\t[   3] +base[   4] 0003 ZilInit".
mapfile -t exported < <(awk '/^\[Ordinal\/Name Pointer\] Table/ {on=1; next} on && /^\t\[/ {print $NF} on && /^$/ {on=0}' <<<"$dump" | sort)
[ ${#exported[@]} -gt 0 ] || { echo "no export table in $dll"; exit 1; }
mapfile -t imported < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | tr 'A-Z' 'a-z' | sort -u)

# Sets instead of `printf | grep -q`: grep stops at the first match, and under
# pipefail printf's SIGPIPE would fail the check for a name that is there.
declare -A is_exported=() is_expected=()
for name in "${exported[@]}"; do is_exported[$name]=1; done
for name in "${expected[@]}"; do is_expected[$name]=1; done

fail=0
for name in "${expected[@]}"; do
  [[ -n ${is_exported[$name]:-} ]] || { echo "missing exported function: $name"; fail=1; }
done
# Itanium-mangled members (_ZN..), vtables (_ZTV), typeinfo (_ZTI) and names (_ZTS) of the classes.
class_symbol='^_Z(N|NK|TV|TI|TS)(17CZilDevCommOption|20CZilMirrenHighOption)'
for name in "${exported[@]}"; do
  [[ -n ${is_expected[$name]:-} ]] && continue
  [[ $name =~ $class_symbol ]] && continue
  echo "unexpected export: $name"; fail=1
done
for class in 17CZilDevCommOption 20CZilMirrenHighOption; do
  found=0
  for name in "${exported[@]}"; do [[ $name == _ZN$class* ]] && { found=1; break; }; done
  ((found)) || { echo "no members of $class exported"; fail=1; }
done

system_dlls='^(kernel32|msvcrt|ws2_32|wsock32|advapi32|iphlpapi|crypt32|bcrypt|user32|gdi32|ntdll|shell32|ole32|api-ms-win-[a-z0-9-]+)\.dll$'
for name in "${imported[@]}"; do
  [[ $name =~ $system_dlls ]] || { echo "imports a non-system DLL: $name"; fail=1; }
done

echo "zil.dll exports ${#exported[@]} names, imports: ${imported[*]}"
exit $fail
