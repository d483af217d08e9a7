# The reference of the public headers: HTML and manual pages made by doxygen
# from the Doxyfile, with every warning (anything undocumented) an error.
# Installed to share/doc/libzil/html and share/man/man3 (`man 3 ZilInit`), in
# a Windows tree to doc/html.
find_program(ZIL_DOXYGEN doxygen)
if(ZIL_DOXYGEN)
  set(_default_docs ON)
else()
  set(_default_docs OFF)
endif()
option(ZIL_BUILD_DOCS "Build the reference with doxygen" ${_default_docs})
if(NOT ZIL_BUILD_DOCS)
  return()
endif()
if(NOT ZIL_DOXYGEN)
  message(FATAL_ERROR "ZIL_BUILD_DOCS needs doxygen (scripts/setup installs it)")
endif()

set(ZIL_DOC_DIR ${PROJECT_BINARY_DIR}/doc)
file(GLOB _doc_inputs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/*.md ${PROJECT_SOURCE_DIR}/examples/*)
# The Doxyfile as it is, its output folder moved into the build tree and the
# project's version on every page.
add_custom_command(OUTPUT ${ZIL_DOC_DIR}/html/index.html
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZIL_DOC_DIR}/html ${ZIL_DOC_DIR}/man
  COMMAND sh -c "{ cat Doxyfile; echo 'OUTPUT_DIRECTORY = ${ZIL_DOC_DIR}'; echo 'PROJECT_NUMBER = ${PROJECT_VERSION}'; } | '${ZIL_DOXYGEN}' -"
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  DEPENDS ${PROJECT_SOURCE_DIR}/Doxyfile ${PROJECT_SOURCE_DIR}/include/zil.h
          ${PROJECT_SOURCE_DIR}/include/zil_options.h ${_doc_inputs}
  COMMENT "Reference (doxygen)"
  VERBATIM)
add_custom_target(zil_docs ALL DEPENDS ${ZIL_DOC_DIR}/html/index.html)

include(GNUInstallDirs)
if(WIN32)
  # A Windows tree has no manual pages; the HTML goes to doc/html.
  install(DIRECTORY ${ZIL_DOC_DIR}/html/ DESTINATION doc/html)
  return()
endif()
install(DIRECTORY ${ZIL_DOC_DIR}/html/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/html)
# Only the pages and links named after the library's own entities: the links
# doxygen makes for record fields ("index", "size", "name"...) would hide the
# system's pages of those names.
install(DIRECTORY ${ZIL_DOC_DIR}/man/man3/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man3
  FILES_MATCHING PATTERN "Zil*.3" PATTERN "ZIL_*.3" PATTERN "CZil*.3" PATTERN "zil*.3" PATTERN "LucV3Params.3")
