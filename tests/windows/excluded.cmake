set(ZIL_WINDOWS_EXCLUDED
  # Compares with Net-SNMP encoder/parser linked in (Linux build only).
  snmp/ber/ber_oracle_test.cpp
)
