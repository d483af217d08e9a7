// Process-wide request-id counter shared by every session of every kind.
#pragma once

#include <cstdint>

// Atomically increments the counter and returns the new value. The counter
// starts at 0xFFFFFFFF, so the first id handed out is 0; it wraps afterwards.
std::uint32_t next_request_id();
