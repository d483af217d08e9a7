// Common base of every value kind: the default answer of each operation
// (-5 with the all-ones result for what a kind does not support). Internal to
// the model; other layers use ILusValue and the factories.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/status.h"
#include "snmp/model/object_cache.h"
#include "snmp/model/oid.h"
#include "snmp/model/value.h"

namespace lus {

// query_interface identifiers: kIidClassBase + syntax reaches the class of a syntax.
inline constexpr std::uint32_t kIidValue = 0x0000FF00u;
inline constexpr std::uint32_t kIidCommonBase = 0xF000FF00u;
inline constexpr std::uint32_t kIidClassBase = 0xF0000000u;
inline constexpr std::uint32_t kIidException = 0xF000FF01u;

inline constexpr std::uint32_t kAllOnes32 = 0xFFFFFFFFu;

// Where the arcs of a variable-length index at the start of `oid` are: unless
// implied, arc 0 counts them (a count beyond the OID -> kIndexMismatch) and
// they follow it; implied, they are all the arcs, or the first `count` when
// that is fewer.
std::int32_t index_arcs(const ILusOid* oid, bool implied, std::int32_t count, std::size_t* first,
                        std::size_t* take);

// Hands those arcs one by one to `take_arc`, which answers a status; stops at
// the first failure.
template <class TakeArc>
std::int32_t read_index_arcs(const ILusOid* oid, bool implied, std::int32_t count, TakeArc take_arc) {
    std::size_t first = 0;
    std::size_t take = 0;
    std::int32_t st = index_arcs(oid, implied, count, &first, &take);
    for (std::size_t i = 0; st == luc::kOk && i < take; ++i) {
        const std::uint32_t arc = oid->get_element(first + i, &st);
        if (st == luc::kOk) st = take_arc(arc);
    }
    return st;
}

}  // namespace lus

class CLusValueBase : public ILusValue, public CLusRecycled {
public:
    std::int32_t accept(ILusValueVisitor* visitor) override;
    void release() override;
    // Generic: a new value of the same syntax, then assign(this).
    ILusValue* clone(std::int32_t* status) const override;
    void clear() override;
    ILusOid* as_oid() override;
    std::int32_t query_interface(std::uint32_t id, void** out) override;
    bool is_valid() const override;
    std::int32_t get_int32(std::int32_t* status) const override;
    std::uint32_t get_uint32(std::int32_t* status) const override;
    ILusBuffer* to_text(std::int32_t* status) const override;
    std::int32_t write_text(ILusBuffer* out) const override;
    const std::uint8_t* get_bytes(std::size_t* length, std::int32_t* status) const override;
    ILusBuffer* to_bytes(std::int32_t* status) const override;
    std::int32_t write_bytes(ILusBuffer* out) const override;
    std::uint16_t get_port(std::int32_t* status) const override;
    std::uint32_t get_high32(std::int32_t* status) const override;
    std::uint32_t get_low32(std::int32_t* status) const override;
    std::int32_t set_int32(std::int32_t value) override;
    std::int32_t set_uint32(std::uint32_t value) override;
    std::int32_t set_text(const char* text) override;
    std::int32_t set_text_from(const ILusBuffer* text) override;
    std::int32_t set_bytes(const void* bytes, std::size_t length) override;
    std::int32_t set_bytes_from(const ILusBuffer* bytes) override;
    std::int32_t set_port(std::uint16_t port) override;
    std::int32_t set_high32(std::uint32_t value) override;
    std::int32_t set_low32(std::uint32_t value) override;
    std::size_t length() const override;
    std::size_t index_length(bool implied) const override;
    std::uint32_t get_element(std::size_t index, std::int32_t* status) const override;
    std::int32_t append_to_index(ILusOid* oid, bool implied) const override;
    std::int32_t write_index(ILusOid* oid, bool implied) const override;
    std::int32_t read_index(const ILusOid* oid, bool implied, std::int32_t count) override;
    std::int32_t init() override;

protected:
    ~CLusValueBase() override = default;
};

// Allocators of the kinds (init not yet run); null for a syntax the family
// does not have or when memory runs out.
ILusValue* lus_new_byte_string_value(std::int32_t syntax);
ILusValue* lus_new_integer32_value();
ILusValue* lus_new_gauge32_value(std::int32_t syntax);
ILusValue* lus_new_counter64_value();
ILusValue* lus_new_null_value(std::int32_t syntax);
ILusValue* lus_new_oid_value();
