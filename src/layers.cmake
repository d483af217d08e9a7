# Per-layer extra dependencies (external libraries) go here.

# The SNMPv3 session runs on Net-SNMP (Debian's libsnmp-dev).
pkg_check_modules(ZIL_NETSNMP REQUIRED IMPORTED_TARGET netsnmp)
target_link_libraries(zil_session_obj PUBLIC PkgConfig::ZIL_NETSNMP)
target_link_libraries(zil_session PUBLIC PkgConfig::ZIL_NETSNMP)
# The shared library is defined after this file is read.
cmake_language(DEFER CALL target_link_libraries zil PRIVATE PkgConfig::ZIL_NETSNMP)
