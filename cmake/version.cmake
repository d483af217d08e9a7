# The version is written once, in the ZIL_VERSION_* macros of include/zil.h,
# so a program compiled against the header knows it; the project takes it
# from there, and everything else (the shared library's SOVERSION, the
# Windows version resources, the pkg-config and CMake package versions,
# `zil --version`) from the project. Included before project().
set(_zil_header ${CMAKE_CURRENT_LIST_DIR}/../include/zil.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_zil_header})
file(STRINGS ${_zil_header} _zil_version_lines REGEX "^#define ZIL_VERSION_[A-Z]+ ")
set(ZIL_VERSION "")
foreach(_part MAJOR MINOR PATCH)
  if(NOT _zil_version_lines MATCHES "#define ZIL_VERSION_${_part} ([0-9]+)")
    message(FATAL_ERROR "include/zil.h has no numeric ZIL_VERSION_${_part}")
  endif()
  list(APPEND ZIL_VERSION ${CMAKE_MATCH_1})
endforeach()
list(JOIN ZIL_VERSION "." ZIL_VERSION)
if(NOT _zil_version_lines MATCHES "#define ZIL_VERSION_STRING \"([^\"]*)\"" OR
   NOT CMAKE_MATCH_1 STREQUAL ZIL_VERSION)
  message(FATAL_ERROR "ZIL_VERSION_STRING in include/zil.h must be \"${ZIL_VERSION}\", "
                      "the version of its ZIL_VERSION_MAJOR/MINOR/PATCH")
endif()

# Who ships it, for the version resources and the packages.
set(ZIL_AUTHORS "The libzil authors")
set(ZIL_COPYRIGHT_YEARS 2026)
set(ZIL_COPYRIGHT "Copyright ${ZIL_COPYRIGHT_YEARS} ${ZIL_AUTHORS}, Apache License 2.0")
