#!/usr/bin/env bash
# zil.def and zil.lib name exactly the C functions that zil.dll exports: the
# same set as the export list, none more (the option classes are C++ and stay
# with the mingw-w64 import library), and zil.lib imports them from zil.dll.
#
#   check-import-library.sh zil.def zil.lib zil.dll [objdump] [llvm-nm] [llvm-readobj]
set -euo pipefail
def=$1 lib=$2 dll=$3
objdump=${4:-x86_64-w64-mingw32-objdump}
nm=${5:-llvm-nm}
readobj=${6:-llvm-readobj}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
map=$here/../../src/api/exports.map

expected=$(sed -n 's/^[[:space:]]*\(Zil[A-Za-z0-9]*\);$/\1/p' "$map" | LC_ALL=C sort)
in_def=$(awk '/^EXPORTS/ {on=1; next} on && NF {print $1}' "$def" | LC_ALL=C sort)
# Export lines of objdump -p look like "\t[   3] +base[   4] 0003 ZilInit".
in_dll=$("$objdump" -p "$dll" | awk '/^\[Ordinal\/Name Pointer\] Table/ {on=1; next} on && /^\t\[/ {print $NF} on && /^$/ {on=0}' |
  { grep '^Zil' || true; } | LC_ALL=C sort)
in_lib=$("$nm" "$lib" | sed -n 's/^.* [A-Z] __imp_\(.*\)$/\1/p' | LC_ALL=C sort -u)

fail=0
compare() {
  if [ "$2" != "$expected" ]; then
    echo "$1 differs from the export list:"
    diff <(echo "$expected") <(echo "$2") | sed 's/^/  /' || true
    fail=1
  fi
}
compare "zil.def" "$in_def"
compare "the C functions exported by zil.dll" "$in_dll"
compare "the imports of zil.lib" "$in_lib"
grep -qx 'LIBRARY zil.dll' "$def" || { echo "zil.def does not name zil.dll"; fail=1; }
# Microsoft's short import format, as lib.exe writes it: one import member
# per function (binutils' dlltool would write full objects instead).
short=$("$readobj" "$lib" | grep -c '^Format: COFF-import-file' || true)
((short == $(wc -l <<<"$expected"))) || { echo "zil.lib has $short short import members"; fail=1; }
echo "zil.def and zil.lib: $(wc -l <<<"$expected") functions"
exit $fail
