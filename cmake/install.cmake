# Installation: libzil.so, the public headers, the zil tool (and zil-debug,
# which `zil --debug` runs), a pkg-config file and a CMake package
# configuration giving zil::zil, the licence, the third-party notices and the
# examples' sources. Both files are relocatable: they find the installed tree
# from their own location, so `cmake --install --prefix DIR` works with any DIR.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZIL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/zil)
set(ZIL_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS zil EXPORT zilTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/zil.h ${PROJECT_SOURCE_DIR}/include/zil_options.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

if(TARGET zil_tool)
  # The tool finds libzil.so relative to itself.
  file(RELATIVE_PATH _bin_to_lib /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
  set_target_properties(zil_tool PROPERTIES INSTALL_RPATH "$ORIGIN/${_bin_to_lib}")
  install(TARGETS zil_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # zil looks for it in ../libexec/zil.
  install(TARGETS zil_tool_debug RUNTIME DESTINATION libexec/zil)
endif()

if(WIN32 AND TARGET zil_tool)
  # The installed programs are stripped; their debug information goes into
  # NAME.debug beside them, named by a debug link (gdb and other debuggers
  # follow it), so a crash dump of a release can still be read. Each run
  # starts again from the build tree's files.
  foreach(_target zil zil_tool zil_tool_debug)
    if(_target STREQUAL "zil_tool_debug")
      set(_dir libexec/zil)
    else()
      set(_dir ${CMAKE_INSTALL_BINDIR})
    endif()
    install(CODE "
      set(_built \"$<TARGET_FILE:${_target}>\")
      set(_installed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${_dir}/$<TARGET_FILE_NAME:${_target}>\")
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --only-keep-debug \"\${_built}\" \"\${_installed}.debug\"
        RESULT_VARIABLE _rc)
      if(_rc EQUAL 0)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --strip-debug \"--add-gnu-debuglink=\${_installed}.debug\"
          \"\${_built}\" \"\${_installed}\" RESULT_VARIABLE _rc)
      endif()
      if(NOT _rc EQUAL 0)
        message(FATAL_ERROR \"cannot split the debug information of \${_installed}\")
      endif()
      message(STATUS \"Stripped: \${_installed} (debug information in \${_installed}.debug)\")
    ")
  endforeach()
endif()

# The project's licence, the notices of the third-party code in the programs,
# and the examples' sources: at the top of a Windows tree, in the
# documentation folder on Linux.
if(WIN32)
  set(_zil_docs_dir .)
else()
  set(_zil_docs_dir ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES DESTINATION ${_zil_docs_dir})
file(GLOB _zil_example_sources ${PROJECT_SOURCE_DIR}/examples/*.c ${PROJECT_SOURCE_DIR}/examples/*.cpp)
install(FILES ${_zil_example_sources} DESTINATION ${_zil_docs_dir}/examples)

install(EXPORT zilTargets NAMESPACE zil:: DESTINATION ${ZIL_INSTALL_CMAKEDIR} FILE zilTargets.cmake)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/zilConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/zilConfig.cmake
  INSTALL_DESTINATION ${ZIL_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/zilConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/zilConfig.cmake ${PROJECT_BINARY_DIR}/package/zilConfigVersion.cmake
  DESTINATION ${ZIL_INSTALL_CMAKEDIR})

# pkg-config: the prefix is found from the .pc file's own directory.
file(RELATIVE_PATH ZIL_PC_TO_PREFIX /${ZIL_INSTALL_PKGCONFIGDIR} /)
string(REGEX REPLACE "/$" "" ZIL_PC_TO_PREFIX "${ZIL_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/zil.pc.in ${PROJECT_BINARY_DIR}/package/zil.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/zil.pc DESTINATION ${ZIL_INSTALL_PKGCONFIGDIR})
