// Limits of the values the tool hands to the library: field sizes of its
// records and commands (texts without their NUL), and sane bounds of waits;
// and of the tool's own settings.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zil_tool {

constexpr std::size_t kMaxCommunity = 255;
constexpr std::size_t kMaxAddress = 63;
constexpr std::size_t kMaxUser = 63;
constexpr std::size_t kMaxPass = 63;
constexpr std::size_t kMinPass = 8;  // shorter pass phrases cannot be turned into SNMPv3 keys
constexpr std::size_t kMaxContext = 511;

constexpr std::int32_t kMaxTimeoutMs = 600000;
constexpr std::int32_t kMaxRetries = 100;

constexpr int kMaxServeWorkers = 1024;  // probes of `zil serve` at once

}  // namespace zil_tool
