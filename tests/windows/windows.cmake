# Windows test programs, cross-built with mingw-w64 and run under wine through
# the emulator wrapper (each program inside a network namespace of its own,
# see wine-run). One ctest test per program: a wine start and the agents of a
# suite are paid once per program, not once per test case.

# Every program runs through wine-run with one wine prefix per build tree.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine-run ${CMAKE_BINARY_DIR}/wine-prefix)
endif()

# GoogleTest built from Debian's sources for the target.
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(_t gtest gmock gtest_main gmock_main)
  if(NOT TARGET GTest::${_t})
    add_library(GTest::${_t} ALIAS ${_t})
  endif()
endforeach()

# Shared support, with tests/support/windows/<name>.cpp in place of
# tests/support/<name>.cpp where a helper works differently under wine.
file(GLOB _support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp)
file(GLOB _support_win CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/windows/*.cpp)
foreach(_f ${_support_win})
  get_filename_component(_n ${_f} NAME)
  list(REMOVE_ITEM _support ${CMAKE_CURRENT_SOURCE_DIR}/support/${_n})
endforeach()
add_library(zil_test_support STATIC ${_support} ${_support_win})
target_link_libraries(zil_test_support PUBLIC zil_framework GTest::gtest)
target_include_directories(zil_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(zil_test_support PUBLIC
  ZIL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ZIL_BINARY_DIR="${PROJECT_BINARY_DIR}")

# Test sources that exercise Linux itself and have no Windows counterpart.
include(${CMAKE_CURRENT_SOURCE_DIR}/windows/excluded.cmake)

# Everything the Windows pass runs, built by one target.
add_custom_target(zil_windows_tests)

function(zil_windows_tests name dir lib)
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp)
  foreach(_x ${ZIL_WINDOWS_EXCLUDED})
    list(REMOVE_ITEM _tests ${CMAKE_CURRENT_SOURCE_DIR}/${_x})
  endforeach()
  if(NOT _tests OR NOT TARGET ${lib})
    return()
  endif()
  add_executable(test_${name} ${_tests} ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine_main.cpp)
  target_link_libraries(test_${name} PRIVATE ${lib} zil_test_support
    GTest::gtest GTest::gmock ${ARGN})
  # Windows versions of test headers (windows/include/<same path>) come first.
  target_include_directories(test_${name} BEFORE PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/windows/include)
  # Only system DLLs at run time: the program runs from the build tree.
  target_link_options(test_${name} PRIVATE -static)
  add_dependencies(zil_windows_tests test_${name})
  add_test(NAME win_${name} COMMAND test_${name}
    # gtest takes a path without a drive for a relative one; Z: is wine's root.
    --gtest_output=xml:Z:${CMAKE_BINARY_DIR}/test-results/${name}.xml)
  set_tests_properties(win_${name} PROPERTIES LABELS "windows;gtest;${name}"
    ENVIRONMENT "ZIL_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp" TIMEOUT 600)
endfunction()

zil_windows_tests(framework  framework     zil_framework)
zil_windows_tests(net        net           zil_net)
zil_windows_tests(model      snmp/model    zil_model)
zil_windows_tests(transport  transport     zil_transport)
zil_windows_tests(ber        snmp/ber      zil_ber)
zil_windows_tests(session    snmp/session  zil_session)
zil_windows_tests(components components    zil_components)
zil_windows_tests(device     device        zil_device)
zil_windows_tests(api        api           zil_api)

# The LoadLibrary consumer of zil.dll (examples/windows_status.c) against the
# simulated printer, which wine-run starts on the Linux side beforehand.
if(TARGET zil AND EXISTS ${PROJECT_SOURCE_DIR}/examples/windows_status.c)
  add_executable(zil_windows_status ${PROJECT_SOURCE_DIR}/examples/windows_status.c)
  set_target_properties(zil_windows_status PROPERTIES OUTPUT_NAME windows_status
    C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
  target_compile_options(zil_windows_status PRIVATE -Wall -Wextra -Werror -pedantic)
  # Headers only: nothing is linked against the library.
  target_include_directories(zil_windows_status PRIVATE ${PROJECT_SOURCE_DIR}/include)
  target_link_options(zil_windows_status PRIVATE -static)
  add_dependencies(zil_windows_status zil)
  add_dependencies(zil_windows_tests zil_windows_status)
  add_test(NAME win_consumer
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/consumer-test.sh ${CMAKE_BINARY_DIR}/wine-prefix
      $<TARGET_FILE:zil_windows_status> $<TARGET_FILE:zil> ${CMAKE_CURRENT_BINARY_DIR}/tmp/consumer)
  set_tests_properties(win_consumer PROPERTIES LABELS "windows;consumer" TIMEOUT 300)
endif()

# zil.dll exports the 36 functions and the option classes, nothing else, and
# imports only Windows system DLLs.
add_test(NAME win_dll_tables
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/api/check_exports_windows.sh $<TARGET_FILE:zil> ${CMAKE_OBJDUMP})
set_tests_properties(win_dll_tables PROPERTIES LABELS "windows;api")

# zil.def and zil.lib name the same C functions as the export list and the
# DLL's export table; zil.lib is in Microsoft's short import format.
find_program(ZIL_LLVM_NM NAMES llvm-nm llvm-nm-16 llvm-nm-15 llvm-nm-14)
find_program(ZIL_LLVM_READOBJ NAMES llvm-readobj llvm-readobj-16 llvm-readobj-15 llvm-readobj-14)
add_test(NAME win_import_library
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/check-import-library.sh ${ZIL_DEF_FILE} ${ZIL_MSVC_IMPORT_LIB}
    $<TARGET_FILE:zil> ${CMAKE_OBJDUMP} ${ZIL_LLVM_NM} ${ZIL_LLVM_READOBJ})
set_tests_properties(win_import_library PROPERTIES LABELS "windows;api")
add_dependencies(zil_windows_tests zil_msvc_import_lib)

# A C program built the way Microsoft's toolchain builds it links zil.lib:
# clang for the MSVC target and lld-link (Debian's clang and lld), without a
# C runtime. It reads the simulated printer under wine like windows_status.
find_program(ZIL_CLANG NAMES clang clang-16 clang-15 clang-14)
find_program(ZIL_LLD_LINK NAMES lld-link lld-link-16 lld-link-15 lld-link-14)
if(NOT ZIL_CLANG OR NOT ZIL_LLD_LINK)
  message(FATAL_ERROR "The Windows tests need clang and lld-link (Debian: clang, lld; scripts/setup-windows)")
endif()
set(_msvc ${CMAKE_CURRENT_BINARY_DIR}/msvc)
add_custom_command(OUTPUT ${_msvc}/msvc_status.exe
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_msvc}
  COMMAND ${ZIL_CLANG} --target=x86_64-pc-windows-msvc -std=c11 -O2 -ffreestanding -fno-builtin
    -Wall -Wextra -Werror -pedantic -I${PROJECT_SOURCE_DIR}/include
    -c ${CMAKE_CURRENT_SOURCE_DIR}/windows/msvc_status.c -o ${_msvc}/msvc_status.obj
  COMMAND ${ZIL_LLVM_DLLTOOL} -m i386:x86-64 -d ${CMAKE_CURRENT_SOURCE_DIR}/windows/kernel32.def
    -l ${_msvc}/kernel32.lib
  COMMAND ${ZIL_LLD_LINK} /nologo /subsystem:console /entry:consumer_main /nodefaultlib
    /out:${_msvc}/msvc_status.exe ${_msvc}/msvc_status.obj ${ZIL_MSVC_IMPORT_LIB} ${_msvc}/kernel32.lib
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/windows/msvc_status.c ${CMAKE_CURRENT_SOURCE_DIR}/windows/kernel32.def
    ${PROJECT_SOURCE_DIR}/include/zil.h ${ZIL_MSVC_IMPORT_LIB}
  COMMENT "MSVC-style consumer msvc_status.exe (clang, lld-link, zil.lib)"
  VERBATIM)
add_custom_target(zil_msvc_status DEPENDS ${_msvc}/msvc_status.exe)
add_dependencies(zil_msvc_status zil_msvc_import_lib zil)
add_dependencies(zil_windows_tests zil_msvc_status)
add_test(NAME win_msvc_consumer
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/consumer-test.sh ${CMAKE_BINARY_DIR}/wine-prefix
    ${_msvc}/msvc_status.exe $<TARGET_FILE:zil> ${CMAKE_CURRENT_BINARY_DIR}/tmp/msvc-consumer --linked)
set_tests_properties(win_msvc_consumer PROPERTIES LABELS "windows;consumer" TIMEOUT 300)

# The version resources of zil.dll and zil.exe carry the project's version.
add_test(NAME win_version_resources
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/check-version-resource.sh ${PROJECT_VERSION} ${CMAKE_RC_COMPILER}
    $<TARGET_FILE:zil> $<TARGET_FILE:zil_tool> $<TARGET_FILE:zil_tool_debug>)
set_tests_properties(win_version_resources PROPERTIES LABELS "windows;api")
add_dependencies(zil_windows_tests zil_tool)

# The release zip, made by cpack and unpacked once (the fixture win_package);
# the released programs are run from it, beside their DLL.
set(_package ${CMAKE_BINARY_DIR}/test-package)
set(_released ${_package}/root/zil-${PROJECT_VERSION}-win64)
add_test(NAME win_package_make
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/zip-package.sh make ${CMAKE_BINARY_DIR} ${_package})
set_tests_properties(win_package_make PROPERTIES LABELS "windows;package" TIMEOUT 600
  FIXTURES_SETUP win_package)
add_test(NAME win_package_contents
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/zip-package.sh check ${_package} ${PROJECT_VERSION})
set_tests_properties(win_package_contents PROPERTIES LABELS "windows;package" FIXTURES_REQUIRED win_package
  ENVIRONMENT "OBJDUMP=${CMAKE_OBJDUMP};OBJCOPY=${CMAKE_OBJCOPY};WINDRES=${CMAKE_RC_COMPILER};LLVM_NM=${ZIL_LLVM_NM};LLVM_READOBJ=${ZIL_LLVM_READOBJ}")
if(TARGET zil_docs)
  add_dependencies(zil_windows_tests zil_docs)
endif()

# zil.exe --version: the versions of the dependency build (its manifest's
# source package versions, upstream part).
file(STRINGS ${ZIL_WINDOWS_DEPS_PREFIX}/manifest.txt _deps_versions REGEX "^(openssl|net-snmp) ")
set(_netsnmp_version "")
set(_openssl_version "")
foreach(_line ${_deps_versions})
  if(_line MATCHES "^net-snmp ([0-9]+:)?([0-9.]+)")
    set(_netsnmp_version ${CMAKE_MATCH_2})
  elseif(_line MATCHES "^openssl ([0-9]+:)?([0-9.]+)")
    set(_openssl_version ${CMAKE_MATCH_2})
  endif()
endforeach()
add_test(NAME win_tool_version
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/tool-version-test.sh ${CMAKE_BINARY_DIR}/wine-prefix
    ${_released}/bin/zil.exe ${PROJECT_VERSION} "${_netsnmp_version}" "${_openssl_version}")
set_tests_properties(win_tool_version PROPERTIES LABELS "windows;tool" TIMEOUT 300 FIXTURES_REQUIRED win_package)

# zil.exe serve: the probe page of the Linux exporter, promtool, Ctrl-C.
add_test(NAME win_serve
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/serve-test.sh ${CMAKE_BINARY_DIR}/wine-prefix
    ${_released}/bin/zil.exe ${CMAKE_CURRENT_BINARY_DIR}/tmp/serve)
set_tests_properties(win_serve PROPERTIES LABELS "windows;tool" TIMEOUT 300 FIXTURES_REQUIRED win_package)
