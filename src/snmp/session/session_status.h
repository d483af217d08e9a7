// Status codes of the sessions. The transport codes (luc::kSocketTimeout -203,
// kSocketReceiveFailed -204, kSocketSendFailed -205) and the codec codes
// (lus::kEncodeOverflow -211, kDecodeFormat -250) pass through unchanged.
#pragma once

#include <cstdint>

namespace lus {

enum : std::int32_t {
    kReplyTooBig = -210,     // the agent answered this request with tooBig
    kCannotFragment = -212,  // fewer bindings than the fragments asked for
    kOtherRequest = -251,    // the datagram answers another request
};

}  // namespace lus
