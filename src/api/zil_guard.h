// Exception boundary of the exported functions: nothing thrown below may
// cross into the caller, and the handle stays usable afterwards.
#pragma once

#include <cstdint>
#include <new>

#include "framework/status.h"

// Runs `body`, which returns a status. Memory exhaustion answers -3, any other
// exception the generic failure -1.
template <class F>
std::int32_t zil_guard_status(F&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return luc::kNoMemory;
    } catch (...) {
        return luc::kFailed;
    }
}

// Runs `body`, which returns a plain value; `fallback` when anything is thrown.
template <class R, class F>
R zil_guard_value(R fallback, F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return fallback;
    }
}

template <class F>
void zil_guard_void(F&& body) noexcept {
    try {
        body();
    } catch (...) {
    }
}
