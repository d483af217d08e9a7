# Cross build for 64-bit Windows with Debian's mingw-w64 (posix thread flavour,
# which has std::mutex and std::thread).
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
#         -DZIL_WINDOWS_DEPS_PREFIX="$(scripts/build-windows-deps --print-prefix)" ...
#
# ZIL_WINDOWS_DEPS_PREFIX (cache variable or environment variable) is the prefix
# holding the static Net-SNMP and libcrypto; it joins CMAKE_FIND_ROOT_PATH so
# find_path/find_library look there. CMAKE_CROSSCOMPILING_EMULATOR is left to the
# caller (e.g. a wine wrapper for ctest).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_zil_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_zil_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_zil_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_zil_mingw}-windres)
find_program(CMAKE_AR NAMES ${_zil_mingw}-gcc-ar-posix ${_zil_mingw}-ar)
find_program(CMAKE_RANLIB NAMES ${_zil_mingw}-gcc-ranlib-posix ${_zil_mingw}-ranlib)

if(NOT DEFINED ZIL_WINDOWS_DEPS_PREFIX AND DEFINED ENV{ZIL_WINDOWS_DEPS_PREFIX})
  set(ZIL_WINDOWS_DEPS_PREFIX "$ENV{ZIL_WINDOWS_DEPS_PREFIX}")
endif()
set(ZIL_WINDOWS_DEPS_PREFIX "${ZIL_WINDOWS_DEPS_PREFIX}" CACHE PATH
  "Prefix with the static mingw builds of Net-SNMP and libcrypto")
# try_compile projects see the toolchain file again and need the value too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZIL_WINDOWS_DEPS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${_zil_mingw})
if(ZIL_WINDOWS_DEPS_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${ZIL_WINDOWS_DEPS_PREFIX}")
endif()
# Programs run on the build machine; headers, libraries and packages come
# only from the target roots.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
