#!/usr/bin/env bash
# The Linux release packages of a build, made by cpack into a temporary
# directory: the .deb holds the library, headers, pkg-config and CMake files,
# manual pages and the tool, stripped, with Debian's control and doc files;
# lintian finds no error in it; a C consumer built with pkg-config against
# its tree, unpacked with dpkg-deb -x (never installed into the machine),
# links and runs, and so does the tree's zil. The .tar.gz holds the same
# tree under one folder, and its zil runs from wherever it is unpacked.
#   check-linux-packages.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d "${ZIL_TEST_TMP:-/tmp}/zil-package-XXXXXX" 2>/dev/null || mktemp -d /tmp/zil-package-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail=0
problem() { echo "package: $*"; fail=1; }

cpack --config "$build/CPackConfig.cmake" -G "DEB;TGZ" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; exit 1; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
major=${version%%.*}
deb=$(find "$tmp/out" -maxdepth 1 -name "libzil_${version}-1_*.deb")
tgz=$(find "$tmp/out" -maxdepth 1 -name "zil-${version}-linux-*.tar.gz")
[ -f "$deb" ] && [ -f "$tgz" ] || { ls "$tmp/out"; echo "package: no .deb or .tar.gz of $version"; exit 1; }
docs=0
grep -q '^ZIL_BUILD_DOCS:BOOL=ON' "$build/CMakeCache.txt" && docs=1

# --- the .deb ---------------------------------------------------------------
root=$tmp/root
dpkg-deb -x "$deb" "$root"
lib=$(dirname "$(find "$root/usr/lib" -name "libzil.so.$version" | head -n 1)")
[ -d "$lib" ] || { problem "no libzil.so.$version in the .deb"; lib=$root/usr/lib; }
expected=(
  "$lib/libzil.so" "$lib/libzil.so.$major" "$lib/libzil.so.$version"
  "$lib/pkgconfig/zil.pc" "$lib/cmake/zil/zilConfig.cmake" "$lib/cmake/zil/zilConfigVersion.cmake"
  usr/include/zil.h usr/include/zil_options.h usr/bin/zil usr/libexec/zil/zil-debug
  usr/share/doc/libzil/copyright usr/share/doc/libzil/changelog.Debian.gz
  usr/share/doc/libzil/THIRD-PARTY-NOTICES usr/share/doc/libzil/examples/discover_toner.c
)
((docs)) && expected+=(usr/share/man/man3/ZilInit.3.gz usr/share/doc/libzil/html/index.html)
for f in "${expected[@]}"; do
  case "$f" in /*) ;; *) f=$root/$f ;; esac
  [ -e "$f" ] || problem "not in the .deb: ${f#"$root"/}"
done
for f in "$lib/libzil.so.$version" "$root/usr/bin/zil" "$root/usr/libexec/zil/zil-debug"; do
  [ -f "$f" ] && ! readelf -S "$f" | grep -q '\.debug_info' || problem "not stripped: ${f#"$root"/}"
done
dpkg-deb -f "$deb" Depends | grep -q 'libsnmp' || problem "Depends does not name Net-SNMP: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb --ctrl-tarfile "$deb" | tar -tf - | grep -qx './triggers' || problem "no ldconfig trigger"
dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./shlibs | grep -q "^libzil $major libzil " || problem "no shlibs entry"

# A consumer of the unpacked tree, found through its relocatable zil.pc.
cat >"$tmp/consumer.c" <<'C'
#include <stdio.h>
#include <string.h>
#include <zil.h>
int main(void) {
    CZilHandle* h = NULL;
    if (ZilInit(&h) != ZIL_OK || h == NULL) return 1;
    if (ZilGetNumberOfTonerInfo(h, NULL) != ZIL_E_INVALID_ARG) return 2;
    ZilUnInit(h);
    printf("consumer of libzil %s ok\n", ZIL_VERSION_STRING);
    return 0;
}
C
# shellcheck disable=SC2046
cc -std=c11 -Wall -Werror -o "$tmp/consumer" "$tmp/consumer.c" \
  $(PKG_CONFIG_PATH="$lib/pkgconfig" pkg-config --cflags --libs zil)
out=$(LD_LIBRARY_PATH="$lib" "$tmp/consumer") || problem "the consumer failed: $out"
[ "$out" = "consumer of libzil $version ok" ] || problem "consumer said: $out"
# The tool finds the tree's library by its relative run path.
"$root/usr/bin/zil" --version | grep -qx "zil (libzil) $version" || problem "the .deb's zil --version"
used=$(ldd "$root/usr/bin/zil" | sed -n "s/^[[:space:]]*libzil\.so\.$major => \([^ ]*\) .*/\1/p")
[ "$(readlink -f "$used")" = "$(readlink -f "$lib/libzil.so.$major")" ] ||
  problem "the .deb's zil uses ${used:-no libzil}, not the tree's"

lintian --fail-on error "$deb" >"$tmp/lintian.log" 2>&1 || { cat "$tmp/lintian.log"; problem "lintian found errors"; }
grep -c '^W:' "$tmp/lintian.log" | sed 's/^/lintian warnings: /'

# --- the .tar.gz --------------------------------------------------------------
mkdir -p "$tmp/tgz"
tar -xzf "$tgz" -C "$tmp/tgz"
top=$tmp/tgz/$(basename "$tgz" .tar.gz)
for f in include/zil.h include/zil_options.h bin/zil libexec/zil/zil-debug share/doc/libzil/LICENSE \
         share/doc/libzil/THIRD-PARTY-NOTICES; do
  [ -e "$top/$f" ] || problem "not in the .tar.gz: $f"
done
[ -n "$(find "$top" -name "libzil.so.$version")" ] || problem "no libzil.so.$version in the .tar.gz"
[ -n "$(find "$top" -name zil.pc)" ] || problem "no zil.pc in the .tar.gz"
"$top/bin/zil" --version | grep -qx "zil (libzil) $version" || problem "the .tar.gz's zil --version"

((fail == 0)) && echo "packages ok: $(basename "$deb"), $(basename "$tgz")"
exit $fail
