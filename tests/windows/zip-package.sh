#!/usr/bin/env bash
# The Windows release zip of a build.
#
#   zip-package.sh make BUILD_DIR DEST
#     cpack makes zil-<version>-win64.zip into DEST/out; it is unpacked into
#     DEST/root, where the other Windows tests run the released programs.
#   zip-package.sh check DEST VERSION
#     Its file list; zil.dll, zil.exe and zil-debug.exe stripped, each with a
#     debug link naming the .debug file beside it, whose checksum it carries
#     and which holds the debug information; their version resources; the
#     DLL's export and import tables; zil.def and zil.lib against the DLL.
# Tools: OBJDUMP, OBJCOPY, WINDRES (mingw-w64's), LLVM_NM, LLVM_READOBJ.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "$1" = make ]; then
  build=$2 dest=$3
  rm -rf "$dest" && mkdir -p "$dest"
  cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$dest/out" >"$dest/cpack.log" 2>&1 ||
    { cat "$dest/cpack.log"; exit 1; }
  zip=$(find "$dest/out" -maxdepth 1 -name 'zil-*-win64.zip')
  [ -f "$zip" ] || { ls "$dest/out"; echo "zip-package: no zip"; exit 1; }
  /usr/bin/python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$dest/root"
  echo "zip-package: $(basename "$zip")"
  exit 0
fi

dest=$2 version=$3
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump} objcopy=${OBJCOPY:-x86_64-w64-mingw32-objcopy}
windres=${WINDRES:-x86_64-w64-mingw32-windres}
zip=$dest/out/zil-$version-win64.zip
top=zil-$version-win64
root=$dest/root/$top
[ -f "$zip" ] || { echo "zip-package: no $zip"; exit 1; }
fail=0
problem() { echo "zip-package: $*"; fail=1; }

mapfile -t listed < <(/usr/bin/python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$zip")
declare -A in_zip=()
for name in "${listed[@]}"; do in_zip[$name]=1; done
expected=(
  bin/zil.dll bin/zil.dll.debug bin/zil.exe bin/zil.exe.debug
  libexec/zil/zil-debug.exe libexec/zil/zil-debug.exe.debug
  lib/zil.lib lib/libzil.dll.a lib/zil.def include/zil.h include/zil_options.h
  doc/html/index.html examples/windows_status.c examples/discover_toner.c examples/v3_jobs.c
  examples/read_options.cpp LICENSE THIRD-PARTY-NOTICES
)
for f in "${expected[@]}"; do
  [[ -n ${in_zip[$top/$f]:-} ]] || problem "not in the zip: $f"
done
for name in "${listed[@]}"; do
  [[ $name == "$top/"* ]] || problem "outside $top/: $name"
done

for f in bin/zil.dll bin/zil.exe libexec/zil/zil-debug.exe; do
  file=$root/$f
  "$objdump" -h "$file" | grep -q '\.debug_info' && problem "$f keeps its debug information"
  "$objdump" -h "$file.debug" | grep -q '\.debug_info' || problem "$f.debug has no debug information"
  "$objcopy" --dump-section ".gnu_debuglink=$dest/link" "$file" "$dest/copy" 2>/dev/null || { problem "$f has no debug link"; continue; }
  /usr/bin/python3 - "$dest/link" "$file.debug" <<'PY' || problem "$f: its debug link does not name its .debug file"
import os, struct, sys, zlib
link = open(sys.argv[1], "rb").read()
name = link[:link.index(b"\0")].decode()
crc = struct.unpack("<I", link[-4:])[0]
debug = open(sys.argv[2], "rb").read()
if name != os.path.basename(sys.argv[2]) or crc != zlib.crc32(debug):
    sys.exit("link to %s, checksum %08x; the file's is %08x" % (name, crc, zlib.crc32(debug)))
PY
done
rm -f "$dest/link" "$dest/copy"

bash "$here/check-version-resource.sh" "$version" "$windres" "$root/bin/zil.dll" "$root/bin/zil.exe" \
  "$root/libexec/zil/zil-debug.exe" || fail=1
bash "$here/../api/check_exports_windows.sh" "$root/bin/zil.dll" "$objdump" || fail=1
bash "$here/check-import-library.sh" "$root/lib/zil.def" "$root/lib/zil.lib" "$root/bin/zil.dll" "$objdump" \
  "${LLVM_NM:-llvm-nm}" "${LLVM_READOBJ:-llvm-readobj}" || fail=1
((fail == 0)) && echo "zip-package: $(basename "$zip") ok (${#listed[@]} entries)"
exit $fail
