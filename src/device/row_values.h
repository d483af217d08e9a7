// Reading one table row (a response PDU) value by value, in column order.
// A row with fewer values than columns leaves the remaining outputs as they
// were (the records are zero-filled first).
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/owned.h"
#include "framework/status.h"
#include "snmp/model/oid.h"
#include "snmp/model/value.h"

class ILusPdu;

// Reads one row, taking its bindings from the front. A text that cannot be
// made for lack of memory would look like an empty value, so the reader keeps
// that failure instead: status() holds it and every later read is a no-op.
// A converter reads on unchecked; its caller checks status() once at the end
// and fails rather than keep a record with a lost field.
class CZilRowReader {
public:
    explicit CZilRowReader(ILusPdu* row) noexcept : m_row(row) {}
    CZilRowReader(const CZilRowReader&) = delete;
    CZilRowReader& operator=(const CZilRowReader&) = delete;

    // 0, or the first failure (-3).
    std::int32_t status() const noexcept { return m_status; }
    // Fails the reader unless it failed before (0 changes nothing): for a
    // value taken with take() and read by hand.
    void fail(std::int32_t status) noexcept {
        if (m_status == luc::kOk) m_status = status;
    }

    // get_int32 of the next value (-1 for a value of another syntax). All
    // reads answer false when the row has no more values or the reader failed.
    bool read_int(std::int32_t* out);
    bool read_uint(std::uint32_t* out);
    // Text form of the next value up to its first NUL, cut to `size` bytes.
    bool read_text(char* out, std::size_t size);
    // First `count` raw bytes of the next value, missing bytes 0.
    bool read_bytes(std::uint8_t* out, std::size_t count);
    // The next binding's value and, when `oid` is not null, its OID. Null when
    // the row has no more bindings.
    luc::Owned<ILusValue> take(luc::Owned<ILusOid>* oid = nullptr);

private:
    // Takes the next binding; false when there is none or the reader failed.
    bool next(luc::Owned<ILusValue>* value, ILusOid** oid = nullptr);

    ILusPdu* m_row;
    std::int32_t m_status = luc::kOk;
};

// Text of a value up to its NUL, cut to `size` bytes; a value without text
// leaves `out` empty. -3 when the text could not be made.
std::int32_t zil_value_text(const ILusValue* value, char* out, std::size_t size);
// First `count` raw bytes of the value's text form, missing bytes 0 (all 0
// for a null value). -3 when the text could not be made.
std::int32_t zil_value_bytes(const ILusValue* value, std::uint8_t* out, std::size_t count);

