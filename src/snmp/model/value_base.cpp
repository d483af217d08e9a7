/*
 * Supplies the default behaviour of values, so that a kind overrides only what makes sense for it.
 * Plain getters and setters refuse with kNotSupported. Others are built on virtual calls: to_text
 * uses write_text, to_bytes uses write_bytes, which uses get_bytes, and the two setters that take
 * a buffer forward to set_text and set_bytes. Overriding the inner method is therefore enough to
 * make the outer one work. index_arcs is a separate helper that finds which arcs of an OID belong
 * to a value read from a table index.
 */
#include "snmp/model/value_base.h"

#include <utility>

#include "framework/status.h"
#include "snmp/model/oid.h"
#include "snmp/model/owning.h"

using luc::set_status;

namespace {

// A buffer whose length is 0 hands out no data; text setters still want a string.
const char* buffer_text(const ILusBuffer* buffer) {
    return buffer->length() != 0 ? buffer->data() : "";
}

}  // namespace

// Sets the range of arcs that hold the value: `first` is where it starts and `take` how many there
// are. Use both only after kOk, as they are written before the checks.
std::int32_t lus::index_arcs(const ILusOid* oid, bool implied, std::int32_t count, std::size_t* first,
                             std::size_t* take) {
    const std::size_t arcs = oid->length();
    *first = 0;
    *take = arcs;
    if (implied) {
        // A negative count, or one past the end, takes all arcs: of 5 arcs, count 3 takes 3 and
        // count 9 takes 5.
        if (count >= 0 && static_cast<std::size_t>(count) < arcs) *take = static_cast<std::size_t>(count);
        return luc::kOk;
    }
    std::int32_t st = luc::kOk;
    const std::uint32_t n = oid->get_element(0, &st);
    // Must come before the subtraction below: for an OID with no arcs, arcs - 1 would wrap to a
    // huge number and pass the test.
    if (st != luc::kOk) return st;
    if (arcs - 1 < n) return lus::kIndexMismatch;
    *first = 1;
    *take = n;
    return luc::kOk;
}

std::int32_t CLusValueBase::accept(ILusValueVisitor*) { return luc::kNotSupported; }

void CLusValueBase::release() { delete this; }

ILusValue* CLusValueBase::clone(std::int32_t* status) const {
    std::int32_t st = luc::kOk;
    // Creates by the syntax number and copies through assign, so a kind needs no clone of its own
    // as long as lus_create_value knows its syntax and its assign works.
    luc::Owned<ILusValue> copy(lus_create_value(get_syntax(), &st));
    if (copy != nullptr) st = copy->assign(this);
    return lus::hand_out(std::move(copy), st, status);
}

void CLusValueBase::clear() {}

ILusOid* CLusValueBase::as_oid() { return nullptr; }

std::int32_t CLusValueBase::query_interface(std::uint32_t id, void** out) {
    if (out == nullptr) return luc::kInvalidArg;
    // The two ids store different pointer types; a caller has to cast back to ILusValue or to the
    // common base respectively.
    if (id == lus::kIidValue) {
        *out = static_cast<ILusValue*>(this);
        return luc::kOk;
    }
    if (id == lus::kIidCommonBase) {
        *out = this;
        return luc::kOk;
    }
    *out = nullptr;
    return luc::kNoInterface;
}

bool CLusValueBase::is_valid() const { return true; }

std::int32_t CLusValueBase::get_int32(std::int32_t* status) const {
    set_status(status, luc::kNotSupported);
    // All ones reads as -1, which is also a legitimate integer, so only the status tells a refusal
    // from a value.
    return static_cast<std::int32_t>(lus::kAllOnes32);
}

std::uint32_t CLusValueBase::get_uint32(std::int32_t* status) const {
    set_status(status, luc::kNotSupported);
    return lus::kAllOnes32;
}

ILusBuffer* CLusValueBase::to_text(std::int32_t* status) const {
    ILusBuffer* buffer = lus_create_buffer(status);
    if (buffer == nullptr) return nullptr;
    // Replaces the status left by the buffer's creation. The caller must release the buffer even
    // when this reports a refusal.
    set_status(status, write_text(buffer));
    return buffer;
}

std::int32_t CLusValueBase::write_text(ILusBuffer* out) const {
    return out == nullptr ? luc::kInvalidArg : luc::kNotSupported;
}

const std::uint8_t* CLusValueBase::get_bytes(std::size_t* length, std::int32_t* status) const {
    set_status(status, length == nullptr ? luc::kInvalidArg : luc::kNotSupported);
    return nullptr;
}

ILusBuffer* CLusValueBase::to_bytes(std::int32_t* status) const {
    ILusBuffer* buffer = lus_create_buffer(status);
    if (buffer == nullptr) return nullptr;
    set_status(status, write_bytes(buffer));
    return buffer;
}

std::int32_t CLusValueBase::write_bytes(ILusBuffer* out) const {
    if (out == nullptr) return luc::kInvalidArg;
    std::size_t length = 0;
    std::int32_t st = luc::kOk;
    const std::uint8_t* bytes = get_bytes(&length, &st);
    // Leaves `out` as it was when the kind has no bytes to lend.
    if (st != luc::kOk) return st;
    return out->assign(bytes, length);
}

std::uint16_t CLusValueBase::get_port(std::int32_t* status) const {
    set_status(status, luc::kNotSupported);
    // All ones in 16 bits, the same as real port 65535; check the status.
    return 0xFFFF;
}

std::uint32_t CLusValueBase::get_high32(std::int32_t* status) const {
    set_status(status, luc::kNotSupported);
    return lus::kAllOnes32;
}

std::uint32_t CLusValueBase::get_low32(std::int32_t* status) const {
    set_status(status, luc::kNotSupported);
    return lus::kAllOnes32;
}

std::int32_t CLusValueBase::set_int32(std::int32_t) { return luc::kNotSupported; }
std::int32_t CLusValueBase::set_uint32(std::uint32_t) { return luc::kNotSupported; }
std::int32_t CLusValueBase::set_text(const char*) { return luc::kNotSupported; }

std::int32_t CLusValueBase::set_text_from(const ILusBuffer* text) {
    if (text == nullptr) return luc::kInvalidArg;
    // Reaches the override of the concrete kind, so parsing rules live in set_text alone.
    return set_text(buffer_text(text));
}

std::int32_t CLusValueBase::set_bytes(const void*, std::size_t) { return luc::kNotSupported; }

std::int32_t CLusValueBase::set_bytes_from(const ILusBuffer* bytes) {
    if (bytes == nullptr) return luc::kInvalidArg;
    // An empty buffer arrives as a non-null pointer with length 0, so set_bytes can tell it from a
    // null argument.
    return set_bytes(buffer_text(bytes), bytes->length());
}

std::int32_t CLusValueBase::set_port(std::uint16_t) { return luc::kNotSupported; }
std::int32_t CLusValueBase::set_high32(std::uint32_t) { return luc::kNotSupported; }
std::int32_t CLusValueBase::set_low32(std::uint32_t) { return luc::kNotSupported; }

std::size_t CLusValueBase::length() const { return 0; }

// Calls the virtual length(), so a kind with one arc per element needs no override, while one that
// puts a count in front does.
std::size_t CLusValueBase::index_length(bool) const { return length(); }

std::uint32_t CLusValueBase::get_element(std::size_t, std::int32_t* status) const {
    set_status(status, luc::kNotSupported);
    return lus::kAllOnes32;
}

std::int32_t CLusValueBase::append_to_index(ILusOid* oid, bool) const {
    // The argument is checked first, so a null OID gives kInvalidArg even for a kind that has no
    // index form.
    return oid == nullptr ? luc::kInvalidArg : luc::kNotSupported;
}

std::int32_t CLusValueBase::write_index(ILusOid* oid, bool) const {
    return oid == nullptr ? luc::kInvalidArg : luc::kNotSupported;
}

std::int32_t CLusValueBase::read_index(const ILusOid* oid, bool, std::int32_t) {
    return oid == nullptr ? luc::kInvalidArg : luc::kNotSupported;
}

// Nothing to allocate by default; a kind with fixed storage overrides this.
std::int32_t CLusValueBase::init() { return luc::kOk; }
