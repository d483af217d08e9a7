#include "snmp/session/request_id.h"

#include <atomic>

namespace {
// Constant-initialised, so ids are valid even during static initialisation.
std::atomic<std::uint32_t> g_request_id{0xFFFFFFFFu};
}  // namespace

std::uint32_t next_request_id() {
    return g_request_id.fetch_add(1, std::memory_order_relaxed) + 1;
}
