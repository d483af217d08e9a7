# Release packages made with CPack from an installed tree (scripts/package):
#   Windows  zil-<version>-win64.zip: bin (zil.dll, zil.exe and their .debug
#            files), lib (zil.lib, libzil.dll.a, zil.def), include, doc/html,
#            examples, LICENSE, THIRD-PARTY-NOTICES.
#   Linux    libzil_<version>-1_<arch>.deb (library, headers, pkg-config and
#            CMake files, manual pages, the zil tool), stripped, and
#            zil-<version>-linux-<arch>.tar.gz with the same tree.
set(CPACK_PACKAGE_NAME zil)
set(CPACK_PACKAGE_VENDOR "${ZIL_AUTHORS}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Finds network printers and reads their state over SNMP")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME zil-${PROJECT_VERSION}-win64)
else()
  set(CPACK_GENERATOR "DEB;TGZ")
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE _zil_deb_arch
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT _zil_deb_arch)
    set(_zil_deb_arch ${CMAKE_SYSTEM_PROCESSOR})
  endif()
  set(CPACK_PACKAGE_FILE_NAME zil-${PROJECT_VERSION}-linux-${_zil_deb_arch})
  # Released programs and library without debug information (Debian's rule).
  set(CPACK_STRIP_FILES ON)

  set(CPACK_DEBIAN_PACKAGE_NAME libzil)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${_zil_deb_arch})
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "libzil maintainers <maintainers@libzil.example>")
  set(CPACK_DEBIAN_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_PACKAGE_DESCRIPTION "libzil finds network printers of one vendor family and reads their state
over SNMP (v1/v2c, and v3 through Net-SNMP): status, trays, toner, alerts,
jobs and options. This package holds the shared library, its C and C++
headers, pkg-config and CMake files, the reference as HTML and manual pages,
and the zil command-line tool.")
  # Dependencies from the linked libraries (dpkg-shlibdeps), a shlibs file
  # for programs linked against libzil, and the ldconfig trigger that a
  # public shared library needs (CPack's own scripts only call ldconfig).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  file(WRITE ${PROJECT_BINARY_DIR}/package/deb/triggers "activate-noawait ldconfig\n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/package/deb/triggers)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # Debian's copyright and changelog files and compressed manual pages, added
  # to the staged tree (cmake/package_debian.cmake).
  set(ZIL_DEB_MAINTAINER "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
  set(ZIL_DEB_VERSION "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/package_debian.cmake.in
    ${PROJECT_BINARY_DIR}/package/package_debian.cmake @ONLY)
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/package/package_debian.cmake)
endif()

include(CPack)
