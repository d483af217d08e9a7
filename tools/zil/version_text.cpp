#include "version_text.h"

// Only version macros are taken from these headers; nothing of either
// library is called or linked here.
#include <net-snmp/net-snmp-config.h>
#include <openssl/opensslv.h>

#include "zil.h"

namespace zil_tool {

std::string version_text() {
    return std::string("zil (libzil) ") + ZIL_VERSION_STRING + "\nbuilt with Net-SNMP " + PACKAGE_VERSION +
           " and OpenSSL " + OPENSSL_VERSION_STR + "\n";
}

}  // namespace zil_tool
