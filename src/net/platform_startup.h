// What start-up and clean-up of the socket library do beyond the counting of
// net/platform_startup.cpp, which is the same everywhere. Defined by each
// platform_<os>.cpp; called under the counting's lock.
#pragma once

#include <cstdint>

namespace NLucPlatform {

// 0, or the error number (also set as the last error).
int library_startup(std::uint16_t version);
// 0, or the last error.
int library_cleanup();

}  // namespace NLucPlatform
