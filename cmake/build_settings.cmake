# Values that a deployment may change at build time. They reach the code as
# generated constants; nothing is read from files or the environment at run time.

# Shipped SNMPv3 defaults of every handle's USM plug-in: used where a caller's
# USM record leaves a value empty or out of range.
set(ZIL_USM_DEFAULT_USER_NAME "Kdrivers" CACHE STRING "Default SNMPv3 user name (at most 63 bytes)")
set(ZIL_USM_DEFAULT_SECURITY_LEVEL 2 CACHE STRING "Default SNMPv3 security level: 0 noAuthNoPriv, 1 authNoPriv, 2 authPriv")
set(ZIL_USM_DEFAULT_AUTH_PROTOCOL 1 CACHE STRING "Default SNMPv3 authentication protocol: 0 none, 1 MD5, 2 SHA")
set(ZIL_USM_DEFAULT_PRIV_PROTOCOL 1 CACHE STRING "Default SNMPv3 privacy protocol: 0 none, 1 DES, 2 AES")
set(ZIL_USM_DEFAULT_AUTH_PASS_PHRASE "Kp7wQzLm2xHv9nBc5RtY" CACHE STRING "Default SNMPv3 authentication pass phrase (at most 63 bytes)")
set(ZIL_USM_DEFAULT_PRIV_PASS_PHRASE "Gh4jWe8sPd2kVb6nXq3L" CACHE STRING "Default SNMPv3 privacy pass phrase (at most 63 bytes)")
mark_as_advanced(ZIL_USM_DEFAULT_AUTH_PASS_PHRASE ZIL_USM_DEFAULT_PRIV_PASS_PHRASE)

foreach(_var SECURITY_LEVEL AUTH_PROTOCOL PRIV_PROTOCOL)
  if(NOT ZIL_USM_DEFAULT_${_var} MATCHES "^[012]$")
    message(FATAL_ERROR "ZIL_USM_DEFAULT_${_var} must be 0, 1 or 2")
  endif()
endforeach()

# Texts become lists of character literals; errors never show the value.
foreach(_var USER_NAME AUTH_PASS_PHRASE PRIV_PASS_PHRASE)
  string(LENGTH "${ZIL_USM_DEFAULT_${_var}}" _len)
  if(_len GREATER 63)
    message(FATAL_ERROR "ZIL_USM_DEFAULT_${_var} must be at most 63 bytes")
  endif()
  string(HEX "${ZIL_USM_DEFAULT_${_var}}" _hex)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," ZIL_USM_GEN_${_var} "${_hex}")
endforeach()

configure_file(${PROJECT_SOURCE_DIR}/src/device/usm_defaults.h.in
  ${PROJECT_BINARY_DIR}/generated/zil_usm_defaults.h @ONLY)
