#!/usr/bin/env bash
# zil.exe --version under wine names the library's version and the Net-SNMP
# and OpenSSL versions of the Windows dependency build.
#
#   tool-version-test.sh PREFIX zil.exe VERSION NETSNMP_VERSION OPENSSL_VERSION
set -uo pipefail
here=$(dirname "$0")
prefix=$1 program=$2
expected="zil (libzil) $3
built with Net-SNMP $4 and OpenSSL $5"
output=$("$here/wine-run" "$prefix" "$program" --version)
rc=$?
output=${output//$'\r'/}
if ((rc != 0)) || [ "$output" != "$expected" ]; then
  printf 'tool-version-test: status %d, output:\n%s\nexpected:\n%s\n' "$rc" "$output" "$expected"
  exit 1
fi
echo "$output"
