# Per-layer extra dependencies (external libraries) go here.

# The SNMPv3 session runs on Net-SNMP (Debian's libsnmp-dev; on Windows the
# static build in ZIL_WINDOWS_DEPS_PREFIX).
# Keys from pass phrases are hashed with libcrypto directly (on Windows it
# is in the same prefix and already on Net-SNMP's line).
if(WIN32)
  include(${PROJECT_SOURCE_DIR}/cmake/windows_deps.cmake)
else()
  pkg_check_modules(ZIL_NETSNMP REQUIRED IMPORTED_TARGET netsnmp)
  pkg_check_modules(ZIL_LIBCRYPTO REQUIRED IMPORTED_TARGET libcrypto)
  target_link_libraries(PkgConfig::ZIL_NETSNMP INTERFACE PkgConfig::ZIL_LIBCRYPTO)
endif()
target_link_libraries(zil_session_obj PUBLIC PkgConfig::ZIL_NETSNMP)
target_link_libraries(zil_session PUBLIC PkgConfig::ZIL_NETSNMP)
# The shared library is defined after this file is read.
cmake_language(DEFER CALL target_link_libraries zil PRIVATE PkgConfig::ZIL_NETSNMP)

# Allocation-failure hook (replaced operator new/delete) for the out-of-memory
# tests and the benchmarks. Never part of a layer or of libzil.so: only
# programs that link this target get it.
add_library(zil_alloc_hook OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/framework/alloc_hook/alloc_hook.cpp)
target_include_directories(zil_alloc_hook PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
