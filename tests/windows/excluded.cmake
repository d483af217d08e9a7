# Test sources left out of the Windows programs, each with the reason.
set(ZIL_WINDOWS_EXCLUDED
  # Compares with Net-SNMP's own encoder and parser, linked from Debian's
  # libsnmp (Linux build only).
  snmp/ber/ber_oracle_test.cpp
  # Re-runs the test binary as a Linux child process with a prepared
  # environment and configuration files; wine passes neither the same way.
  snmp/session/v3_engine_isolation_test.cpp
  # Checks the POSIX IP helper layer (getifaddrs, an adapter named "lo",
  # a resolver without getifaddrs); the Windows layer answers otherwise.
  net/ip_help_api_test.cpp
)
