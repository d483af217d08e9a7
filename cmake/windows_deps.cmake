# Net-SNMP and libcrypto for the Windows build: static mingw builds in
# ZIL_WINDOWS_DEPS_PREFIX (scripts/build-windows-deps prints it), given to the
# rest of the build under the same target name as the Linux pkg-config module.
set(ZIL_WINDOWS_DEPS_PREFIX "${ZIL_WINDOWS_DEPS_PREFIX}" CACHE PATH
  "Prefix with the static mingw builds of Net-SNMP and libcrypto")

find_path(ZIL_NETSNMP_INCLUDE_DIR net-snmp/net-snmp-config.h
  PATHS ${ZIL_WINDOWS_DEPS_PREFIX}/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_library(ZIL_NETSNMP_LIBRARY NAMES libnetsnmp.a netsnmp
  PATHS ${ZIL_WINDOWS_DEPS_PREFIX}/lib NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_library(ZIL_CRYPTO_LIBRARY NAMES libcrypto.a crypto
  PATHS ${ZIL_WINDOWS_DEPS_PREFIX}/lib ${ZIL_WINDOWS_DEPS_PREFIX}/lib64 NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT ZIL_NETSNMP_INCLUDE_DIR OR NOT ZIL_NETSNMP_LIBRARY)
  message(FATAL_ERROR "No static Net-SNMP in ZIL_WINDOWS_DEPS_PREFIX='${ZIL_WINDOWS_DEPS_PREFIX}' "
    "(run scripts/build-windows-deps)")
endif()

add_library(PkgConfig::ZIL_NETSNMP INTERFACE IMPORTED)
set(_zil_deps_libs ${ZIL_NETSNMP_LIBRARY})
if(ZIL_CRYPTO_LIBRARY)
  list(APPEND _zil_deps_libs ${ZIL_CRYPTO_LIBRARY})
endif()
# The system libraries Net-SNMP and libcrypto call: the prefix lists them
# after its own archives ("-lnetsnmp -lcrypto -lws2_32 ...").
set(_zil_system_libs ws2_32 iphlpapi crypt32 bcrypt advapi32 user32)
if(EXISTS ${ZIL_WINDOWS_DEPS_PREFIX}/link-libs.txt)
  file(READ ${ZIL_WINDOWS_DEPS_PREFIX}/link-libs.txt _zil_link_text)
  string(REGEX MATCHALL "-l[A-Za-z0-9_]+" _zil_link_flags "${_zil_link_text}")
  set(_zil_system_libs "")
  foreach(_flag ${_zil_link_flags})
    string(SUBSTRING ${_flag} 2 -1 _name)
    if(NOT _name MATCHES "^(netsnmp|crypto)$")
      list(APPEND _zil_system_libs ${_name})
    endif()
  endforeach()
endif()
list(APPEND _zil_deps_libs ${_zil_system_libs})
set_target_properties(PkgConfig::ZIL_NETSNMP PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${ZIL_NETSNMP_INCLUDE_DIR}
  INTERFACE_LINK_LIBRARIES "${_zil_deps_libs}")
