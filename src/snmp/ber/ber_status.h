// Status codes of the message codec (the sessions test for them).
#pragma once

#include <cstdint>

namespace lus {

// The message does not fit the target's maximum message size.
inline constexpr std::int32_t kEncodeOverflow = -211;
// The received message is malformed.
inline constexpr std::int32_t kDecodeFormat = -250;

}  // namespace lus
