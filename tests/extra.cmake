# Test registrations that are not one-executable-per-layer (C header check, symbol table, scripts).

# The public header is valid C11 and a C program links libzil.so through it.
add_executable(test_api_c_header ${CMAKE_CURRENT_SOURCE_DIR}/api/c_header_check.c)
set_target_properties(test_api_c_header PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_compile_options(test_api_c_header PRIVATE -Wall -Wextra -Werror -pedantic)
target_link_libraries(test_api_c_header PRIVATE zil)
add_test(NAME api_c_header COMMAND test_api_c_header)
set_tests_properties(api_c_header PROPERTIES LABELS api)

# libzil.so exports the 36 functions and the option classes, nothing else.
add_test(NAME api_exported_symbols
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/api/check_exports.sh $<TARGET_FILE:zil> ${CMAKE_NM})
set_tests_properties(api_exported_symbols PROPERTIES LABELS api)

# Tests of the shared test helpers (agents, namespaces) in tests/support.
file(GLOB _support_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support_tests/*_test.cpp)
if(_support_tests AND TARGET zil_test_support)
  add_executable(test_support ${_support_tests})
  target_link_libraries(test_support PRIVATE zil_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(test_support DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS support ENVIRONMENT "ZIL_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp")
endif()

# The codec tests compare with Net-SNMP's own encoder and parser.
if(TARGET test_ber)
  pkg_check_modules(ZIL_BER_NETSNMP REQUIRED IMPORTED_TARGET netsnmp)
  target_link_libraries(test_ber PRIVATE PkgConfig::ZIL_BER_NETSNMP)
endif()

# Codec fuzz smoke run: a clang build with ASan/UBSan of the fuzz targets in its
# own directory, then about 20 s per target (some 90 s in all).
add_test(NAME ber_fuzz_smoke COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/fuzz-smoke 20)
set_tests_properties(ber_fuzz_smoke PROPERTIES LABELS fuzz TIMEOUT 400
  ENVIRONMENT "ZIL_FUZZ_BUILD_DIR=${CMAKE_BINARY_DIR}/fuzz-smoke")

# The zil tool: its parts (argument parsing, error table, output forms), the
# program against the simulated printer, and the installed tree.
if(TARGET zil_tool)
  file(GLOB _tool_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/*_test.cpp)
  add_executable(test_tool ${_tool_tests})
  target_link_libraries(test_tool PRIVATE zil_tool_core zil zil_test_support GTest::gtest GTest::gtest_main)
  target_compile_definitions(test_tool PRIVATE ZIL_TOOL_PATH="$<TARGET_FILE:zil_tool>")
  # What `zil --version` must name, from sources other than the headers it reads.
  pkg_check_modules(ZIL_TEST_NETSNMP REQUIRED netsnmp)
  pkg_check_modules(ZIL_TEST_CRYPTO REQUIRED libcrypto)
  target_compile_definitions(test_tool PRIVATE ZIL_PROJECT_VERSION="${PROJECT_VERSION}"
    ZIL_EXPECTED_NETSNMP_VERSION="${ZIL_TEST_NETSNMP_VERSION}" ZIL_EXPECTED_OPENSSL_VERSION="${ZIL_TEST_CRYPTO_VERSION}")
  add_dependencies(test_tool zil_tool)
  gtest_discover_tests(test_tool DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS tool ENVIRONMENT "ZIL_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp")
  add_test(NAME tool_install_consumer
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tools/install_consumer.sh ${PROJECT_BINARY_DIR})
  # A sanitizer build's libzil.so needs the consumers built with the same run-time.
  set(_consumer_flags "")
  if(ZIL_SANITIZE)
    set(_consumer_flags "-fsanitize=${ZIL_SANITIZE}")
  endif()
  set_tests_properties(tool_install_consumer PROPERTIES LABELS tool
    ENVIRONMENT "ZIL_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp;ZIL_CONSUMER_FLAGS=${_consumer_flags}")
endif()

# Out-of-memory sweep: the API with the allocation-failure hook (replaced
# operator new) linked in. A program of its own so that no other test runs
# with the hook.
file(GLOB _oom_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/oom/*_test.cpp)
if(_oom_tests AND TARGET zil_alloc_hook)
  add_executable(test_oom ${_oom_tests})
  target_link_libraries(test_oom PRIVATE zil_alloc_hook zil_internal zil_test_support GTest::gtest GTest::gtest_main)
  gtest_discover_tests(test_oom DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS oom ENVIRONMENT "ZIL_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp")
endif()

# The example programs (examples/) against the simulated printer.
if(TARGET zil_example_discover_toner)
  add_executable(test_examples ${CMAKE_CURRENT_SOURCE_DIR}/examples/examples_test.cpp)
  target_link_libraries(test_examples PRIVATE zil_test_support GTest::gtest GTest::gtest_main)
  target_compile_definitions(test_examples PRIVATE
    ZIL_EXAMPLE_DISCOVER_TONER="$<TARGET_FILE:zil_example_discover_toner>"
    ZIL_EXAMPLE_V3_JOBS="$<TARGET_FILE:zil_example_v3_jobs>"
    ZIL_EXAMPLE_READ_OPTIONS="$<TARGET_FILE:zil_example_read_options>")
  add_dependencies(test_examples zil_example_discover_toner zil_example_v3_jobs zil_example_read_options)
  gtest_discover_tests(test_examples DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS examples ENVIRONMENT "ZIL_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp")
endif()

# The monitoring files of deploy/: the alert rules with promtool's unit tests,
# the Grafana dashboard's queries, and the systemd unit with the built tool.
add_test(NAME deploy_alert_rules
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/deploy/check_alert_rules.py ${PROJECT_SOURCE_DIR})
add_test(NAME deploy_dashboard
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/deploy/check_dashboard.py ${PROJECT_SOURCE_DIR})
set_tests_properties(deploy_alert_rules deploy_dashboard PROPERTIES LABELS deploy
  ENVIRONMENT "ZIL_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp")
if(TARGET zil_tool)
  add_test(NAME deploy_systemd_unit
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/deploy/check_systemd_unit.sh ${PROJECT_SOURCE_DIR} $<TARGET_FILE:zil_tool>)
  set_tests_properties(deploy_systemd_unit PROPERTIES LABELS deploy SKIP_RETURN_CODE 77
    ENVIRONMENT "ZIL_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp")
endif()

# A real Prometheus over the tool in a private test network: printers found by
# broadcast discovery reach it through file_sd, and the sharded configuration
# spreads them over two exporters. The tool's core brings cpp-httplib and
# nlohmann-json along.
if(TARGET zil_tool)
  add_executable(test_deploy ${CMAKE_CURRENT_SOURCE_DIR}/deploy/prometheus_fleet_test.cpp)
  target_link_libraries(test_deploy PRIVATE zil_tool_core zil_test_support GTest::gtest GTest::gtest_main)
  target_compile_definitions(test_deploy PRIVATE ZIL_TOOL_PATH="$<TARGET_FILE:zil_tool>")
  add_dependencies(test_deploy zil_tool)
  gtest_discover_tests(test_deploy DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS deploy TIMEOUT 300 ENVIRONMENT "ZIL_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp")
endif()

# The Linux release packages (.deb and .tar.gz) made from this build: their
# trees, lintian, and a consumer of the unpacked .deb. A sanitizer build's
# library is no release.
if(NOT ZIL_SANITIZE)
  add_test(NAME package_linux
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package/check-linux-packages.sh ${PROJECT_BINARY_DIR})
  set_tests_properties(package_linux PROPERTIES LABELS package TIMEOUT 600
    ENVIRONMENT "ZIL_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp")
endif()
