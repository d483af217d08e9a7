#include "version_text.h"

// Only version macros are taken from these headers; nothing of either
// library is called or linked here.
#include <net-snmp/net-snmp-config.h>
#include <openssl/opensslv.h>

#include "zil.h"

namespace zil_tool {

std::string version_text() {
    const BuildVersions v = build_versions();
    return "zil (libzil) " + v.zil + "\nbuilt with Net-SNMP " + v.netsnmp + " and OpenSSL " + v.openssl + "\n";
}

BuildVersions build_versions() { return BuildVersions{ZIL_VERSION_STRING, PACKAGE_VERSION, OPENSSL_VERSION_STR}; }

}  // namespace zil_tool
