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
