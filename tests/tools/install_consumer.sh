#!/usr/bin/env bash
# Installs the build into a temporary prefix and builds two small consumers
# against the installed tree only: a C program through pkg-config and a C++
# program through find_package(zil). Both must link and run.
#   install_consumer.sh BUILD_DIR
# ZIL_CONSUMER_FLAGS: extra compile and link flags of the consumers, the
# sanitizers of a sanitizer build (its libzil.so needs their run-time first).
set -euo pipefail
read -r -a extra_flags <<<"${ZIL_CONSUMER_FLAGS:-}"
build="$1"
tmp="$(mktemp -d "${ZIL_TEST_TMP:-/tmp}/zil-install-XXXXXX" 2>/dev/null || mktemp -d /tmp/zil-install-XXXXXX)"
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix"

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log"
for f in include/zil.h include/zil_options.h bin/zil libexec/zil/zil-debug lib/cmake/zil/zilConfig.cmake; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
pc_dir="$(dirname "$(find "$prefix" -name zil.pc | head -n 1)")"
lib_dir="$(dirname "$(find "$prefix" -name 'libzil.so' | head -n 1)")"

# The library's own calls that need no network: a handle, a transport query,
# the argument checks.
cat >"$tmp/consumer.c" <<'C'
#include <stdio.h>
#include <zil.h>
int main(void) {
    CZilHandle* h = NULL;
    if (ZilInit(&h) != ZIL_OK || h == NULL) return 1;
    if (ZilCommandString(h, "CmdSetCommunityFind", "public") != ZIL_OK) return 2;
    if (ZilGetNumberOfTonerInfo(h, NULL) != ZIL_E_INVALID_ARG) return 3;
    (void)ZilTransportAvailable(ZIL_PROTOCOL_UDP);
    ZilUnInit(h);
    puts("c consumer ok");
    return 0;
}
C
# shellcheck disable=SC2046
cc -std=c11 -Wall -Werror "${extra_flags[@]}" -o "$tmp/consumer_c" "$tmp/consumer.c" \
  $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs zil)
LD_LIBRARY_PATH="$lib_dir" "$tmp/consumer_c"

mkdir -p "$tmp/cxx"
cat >"$tmp/cxx/CMakeLists.txt" <<'CM'
cmake_minimum_required(VERSION 3.20)
project(zil_consumer CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(zil 0.1 REQUIRED)
add_executable(consumer consumer.cpp)
target_link_libraries(consumer PRIVATE zil::zil)
CM
cat >"$tmp/cxx/consumer.cpp" <<'CPP'
#include <cstdio>
#include <zil.h>
#include <zil_options.h>
int main() {
    CZilHandle* h = nullptr;
    if (ZilInit(&h) != ZIL_OK) return 1;
    std::int32_t n = 0;
    if (ZilGetNumberOfAlertInfo(h, &n) != ZIL_E_NO_DEVICE) return 2;
    ZilUnInit(h);
    // The exported option classes: constructor, copy, a member, destructor.
    CZilMirrenHighOption option;
    CZilMirrenHighOption copy(option);
    std::int32_t value = 0;
    if (copy.get_option("NumberOfInputTray", &value, 0) != 0 || value != 0) return 3;
    if (!copy.is_supported_OID(nullptr)) return 4;
    std::puts("c++ consumer ok");
    return 0;
}
CPP
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$tmp/cxx" -B "$tmp/cxx/build" "${generator[@]}" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_FLAGS="${ZIL_CONSUMER_FLAGS:-}" -DCMAKE_EXE_LINKER_FLAGS="${ZIL_CONSUMER_FLAGS:-}" >"$tmp/cxx.log" ||
  { cat "$tmp/cxx.log"; exit 1; }
cmake --build "$tmp/cxx/build" >>"$tmp/cxx.log" || { cat "$tmp/cxx.log"; exit 1; }
"$tmp/cxx/build/consumer"

# The installed tool finds its library without help, and --debug finds
# zil-debug in libexec.
"$prefix/bin/zil" --help >/dev/null
"$prefix/bin/zil" --debug --help >/dev/null
rm "$prefix/libexec/zil/zil-debug"
if "$prefix/bin/zil" --debug --help >"$tmp/nodebug.log" 2>&1; then
  echo "zil --debug without zil-debug succeeded"; exit 1
fi
grep -q "needs the diagnostic program zil-debug" "$tmp/nodebug.log" || { cat "$tmp/nodebug.log"; exit 1; }

# The reference, when the build made it: HTML, and a manual page for every
# function that man finds in the installed tree. No page named after a
# record field ("index", "size") may hide the system's.
if grep -q '^ZIL_BUILD_DOCS:BOOL=ON' "$build/CMakeCache.txt"; then
  [ -e "$prefix/share/doc/libzil/html/index.html" ] || { echo "not installed: the HTML reference"; exit 1; }
  for page in ZilInit ZilGetTonerInfo ZilFindDeviceSNMPEx ZilCancelJob CZilMirrenHighOption; do
    MANWIDTH=80 man -P cat -M "$prefix/share/man" 3 "$page" >"$tmp/man.txt" 2>&1 || { cat "$tmp/man.txt"; exit 1; }
    grep -q "$page" "$tmp/man.txt" || { echo "man 3 $page: no such entry"; cat "$tmp/man.txt"; exit 1; }
  done
  for field in index size name type status; do
    [ ! -e "$prefix/share/man/man3/$field.3" ] || { echo "installed a manual page named $field"; exit 1; }
  done
fi
echo "installed tree ok"
