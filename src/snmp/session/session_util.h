// Small helpers shared by the session sources.
#pragma once

#include <chrono>
#include <cstdint>

#include "net/network_address.h"

namespace lus_session {

// The millisecond tick count that time-outs are measured with.
inline std::int64_t tick_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Address text for log lines; never null.
inline const char* text_of(const ILucNetworkAddress* address) {
    const char* text = address != nullptr ? address->get_address_text() : nullptr;
    return text != nullptr ? text : "";
}

}  // namespace lus_session
