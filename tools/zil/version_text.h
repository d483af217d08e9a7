// `zil --version`: the library's version and those of the third-party
// libraries it was built with.
#pragma once

#include <string>

namespace zil_tool {

// "zil (libzil) 0.1.0\nbuilt with Net-SNMP 5.9.3 and OpenSSL 3.0.19\n".
// The numbers come from the headers at build time: neither library exports
// its version through zil.dll or libzil.so.
std::string version_text();

// The same three versions, for zil_build_info.
struct BuildVersions {
    std::string zil, netsnmp, openssl;
};
BuildVersions build_versions();

}  // namespace zil_tool
