/*
 * Turns the bindings of a table row into integers, texts and raw bytes. Each read takes one
 * binding from the front of the row through next(), so the order of the calls decides which column
 * lands in which output. Text and byte reads go through text_of, whose memory failure is kept in
 * the reader's status and makes next() refuse all later reads.
 */
#include "device/row_values.h"

#include <cstring>

#include "device/text_copy.h"
#include "snmp/model/buffer.h"
#include "snmp/model/pdu.h"

namespace {

// to_text that answers a memory failure (a null buffer, or one left unfilled).
std::int32_t text_of(const ILusValue* value, luc::Owned<ILusBuffer>* text) {
    std::int32_t status = luc::kOk;
    text->reset(value->to_text(&status));
    // Only a null buffer or kNoMemory counts as a failure; any other status that comes with a
    // buffer is ignored and the buffer is used.
    if (*text != nullptr && status != luc::kNoMemory) return luc::kOk;
    text->reset();
    return luc::kNoMemory;
}

}  // namespace

std::int32_t zil_value_text(const ILusValue* value, char* out, std::size_t size) {
    if (out == nullptr || size == 0) return luc::kOk;
    // Emptied first, so a null value or a failure leaves a terminated empty text.
    out[0] = '\0';
    if (value == nullptr) return luc::kOk;
    luc::Owned<ILusBuffer> text;
    const std::int32_t status = text_of(value, &text);
    if (status == luc::kOk) zil_copy_text(out, size, text->data());
    return status;
}

std::int32_t zil_value_bytes(const ILusValue* value, std::uint8_t* out, std::size_t count) {
    std::memset(out, 0, count);
    if (value == nullptr) return luc::kOk;
    luc::Owned<ILusBuffer> bytes;
    const std::int32_t status = text_of(value, &bytes);
    if (status != luc::kOk) return status;
    // A one-byte value read with count 4 gives that byte and three zeros from the memset above.
    const std::size_t n = bytes->length() < count ? bytes->length() : count;
    if (n > 0) std::memcpy(out, bytes->data(), n);
    return luc::kOk;
}

bool CZilRowReader::next(luc::Owned<ILusValue>* value, ILusOid** oid) {
    // Drops the previous value even when false follows, so a caller cannot mistake it for a new
    // one.
    value->reset();
    if (m_row == nullptr || m_status != luc::kOk) return false;
    ILusValue* taken = nullptr;
    const bool more = m_row->take_front(oid, &taken);
    // True can come with a null value; the read methods test for that separately and still count
    // the binding as read.
    value->reset(taken);
    return more;
}

luc::Owned<ILusValue> CZilRowReader::take(luc::Owned<ILusOid>* oid) {
    ILusOid* taken = nullptr;
    luc::Owned<ILusValue> value;
    next(&value, oid != nullptr ? &taken : nullptr);
    // Runs whether or not a binding was taken, so an OID the caller held before is released in
    // either case.
    if (oid != nullptr) oid->reset(taken);
    return value;
}

bool CZilRowReader::read_int(std::int32_t* out) {
    luc::Owned<ILusValue> value;
    if (!next(&value)) return false;
    if (value) *out = value->get_int32(nullptr);
    return true;
}

bool CZilRowReader::read_uint(std::uint32_t* out) {
    luc::Owned<ILusValue> value;
    if (!next(&value)) return false;
    if (value) *out = value->get_uint32(nullptr);
    return true;
}

bool CZilRowReader::read_text(char* out, std::size_t size) {
    luc::Owned<ILusValue> value;
    if (!next(&value)) return false;
    // The read that fails still returns true; the failure shows in status() and in the false of
    // the next read.
    if (value) fail(zil_value_text(value.get(), out, size));
    return true;
}

bool CZilRowReader::read_bytes(std::uint8_t* out, std::size_t count) {
    luc::Owned<ILusValue> value;
    if (!next(&value)) return false;
    // Called for a null value too, so the output is zeroed, whereas read_text leaves its output
    // alone.
    fail(zil_value_bytes(value.get(), out, count));
    return true;
}
