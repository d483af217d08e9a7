# What a Windows developer gets beside zil.dll and zil.exe: version resources,
# and zil.def and zil.lib for toolchains other than mingw-w64. (The installed
# programs' debug information is split off in cmake/install.cmake.)

include(GNUInstallDirs)

# --- version resources -------------------------------------------------------
# One resource per program, from the project's version (cmake/version.rc.in).
function(zil_version_resource target file_name file_type description)
  set(ZIL_RC_FILE_NAME ${file_name})
  set(ZIL_RC_FILE_TYPE ${file_type})
  set(ZIL_RC_DESCRIPTION ${description})
  get_filename_component(ZIL_RC_INTERNAL_NAME ${file_name} NAME_WE)
  set(_rc ${PROJECT_BINARY_DIR}/generated/version/${file_name}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${_rc} @ONLY)
  target_sources(${target} PRIVATE ${_rc})
endfunction()

zil_version_resource(zil zil.dll VFT_DLL "libzil printer management library")
zil_version_resource(zil_tool zil.exe VFT_APP "libzil command-line tool")
zil_version_resource(zil_tool_debug zil-debug.exe VFT_APP "libzil command-line tool with library logging")

# --- zil.def and zil.lib -----------------------------------------------------
# zil.def lists the C functions of the one export list (src/api/exports.map);
# it only feeds import libraries: the DLL's export table comes from the API's
# dllexport attributes, option classes included, and stays as it is.
set(_zil_map ${PROJECT_SOURCE_DIR}/src/api/exports.map)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_zil_map})
file(READ ${_zil_map} _zil_map_text)
string(REGEX MATCHALL "\n[ \t]*Zil[A-Za-z0-9]*" _zil_functions "${_zil_map_text}")
if(NOT _zil_functions)
  message(FATAL_ERROR "no Zil functions in ${_zil_map}")
endif()
set(_zil_def_text "; The C functions of zil.dll. Generated from the library's export list.\nLIBRARY zil.dll\nEXPORTS\n")
foreach(_name ${_zil_functions})
  string(STRIP "${_name}" _name)
  string(APPEND _zil_def_text "    ${_name}\n")
endforeach()
set(ZIL_DEF_FILE ${PROJECT_BINARY_DIR}/import/zil.def)
set(ZIL_MSVC_IMPORT_LIB ${PROJECT_BINARY_DIR}/import/zil.lib)
file(CONFIGURE OUTPUT ${ZIL_DEF_FILE} CONTENT "${_zil_def_text}")

# zil.lib in Microsoft's short import format, as lib.exe makes it: LLVM's
# dlltool (Debian's llvm; scripts/setup-windows installs it).
find_program(ZIL_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-16 llvm-dlltool-15 llvm-dlltool-14)
if(NOT ZIL_LLVM_DLLTOOL)
  message(FATAL_ERROR "zil.lib needs llvm-dlltool (Debian: llvm; scripts/setup-windows installs it)")
endif()
add_custom_command(OUTPUT ${ZIL_MSVC_IMPORT_LIB}
  COMMAND ${ZIL_LLVM_DLLTOOL} -m i386:x86-64 -d ${ZIL_DEF_FILE} -l ${ZIL_MSVC_IMPORT_LIB}
  DEPENDS ${ZIL_DEF_FILE}
  COMMENT "Import library zil.lib"
  VERBATIM)
add_custom_target(zil_msvc_import_lib ALL DEPENDS ${ZIL_MSVC_IMPORT_LIB})
install(FILES ${ZIL_DEF_FILE} ${ZIL_MSVC_IMPORT_LIB} DESTINATION ${CMAKE_INSTALL_LIBDIR})
