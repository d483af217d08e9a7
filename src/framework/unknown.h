// Base interface of every queryable object. No reference counting: a query
// hands out the same object, and release() destroys it.
#pragma once

#include <cstdint>
#include <cstring>

#include "framework/status.h"

// Interface identifiers are 36-character lower-case GUID texts, compared as
// 37 bytes with the terminating zero (so an upper-case spelling is another id).
using LucIid = const char*;

inline bool luc_iid_equal(LucIid a, LucIid b) {
    return a != nullptr && b != nullptr && std::memcmp(a, b, 37) == 0;
}

inline constexpr char kIidLucUnknown[] = "00000000-0000-0000-c000-000000000046";

class ILucUnknown {
public:
    virtual std::int32_t query_interface(LucIid iid, void** out) = 0;
    // Answers as query_interface, asked of the complete object.
    virtual std::int32_t query_interface_outer(LucIid iid, void** out) = 0;
    // Unsupported for every object of the library (-5).
    virtual std::int32_t unsupported_entry() = 0;
    virtual void release() = 0;

protected:
    virtual ~ILucUnknown() = default;
};
