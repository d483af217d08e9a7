// Helpers for implementing ILucUnknown: a table-driven query_interface and a
// base that supplies the two entries every object answers the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "framework/status.h"
#include "framework/unknown.h"

// One answer of a query: the identifier and the sub-object handed out for it.
struct LucQueryEntry {
    LucIid iid;
    void* object;
};

// Answers a query from a table: -2 for a null identifier or out pointer (out
// untouched), 0 with the matching sub-object, else -4 with *out = null.
inline std::int32_t luc_query_table(LucIid iid, void** out, std::initializer_list<LucQueryEntry> table) {
    if (iid == nullptr || out == nullptr) return luc::kInvalidArg;
    for (const LucQueryEntry& entry : table) {
        if (luc_iid_equal(iid, entry.iid)) {
            *out = entry.object;
            return luc::kOk;
        }
    }
    *out = nullptr;
    return luc::kNoInterface;
}

// Supplies slot 1 (answers as slot 0) and slot 2 (-5) for an interface.
template <class TInterface>
class CLucUnknownBase : public TInterface {
public:
    std::int32_t query_interface_outer(LucIid iid, void** out) override { return this->query_interface(iid, out); }
    std::int32_t unsupported_entry() override { return luc::kNotSupported; }
};
