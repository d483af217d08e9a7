// Reading one table row (a response PDU) value by value, in column order.
// A row with fewer values than columns leaves the remaining outputs as they
// were (the records are zero-filled first).
#pragma once

#include <cstddef>
#include <cstdint>

class ILusPdu;
class ILusOid;
class ILusValue;

// get_int32 of the next value (-1 for a value of another syntax); false when
// the row has no more values.
bool zil_row_int(ILusPdu* row, std::int32_t* out);
bool zil_row_uint(ILusPdu* row, std::uint32_t* out);
// Text form of the next value up to its first NUL, cut to `size` bytes.
bool zil_row_text(ILusPdu* row, char* out, std::size_t size);
// First `count` raw bytes of the next value, missing bytes 0.
bool zil_row_bytes(ILusPdu* row, std::uint8_t* out, std::size_t count);
// Hands out the next binding's value and, when `oid` is not null, its OID;
// the caller releases both (*oid whenever it is not null). Null when the row
// has no more bindings.
ILusValue* zil_row_take(ILusPdu* row, ILusOid** oid);

// Text of a value up to its NUL, cut to `size` bytes; a value without text
// leaves `out` empty.
void zil_value_text(const ILusValue* value, char* out, std::size_t size);

// The readers above answer in their outputs only, so a text that could not be
// made for lack of memory would look like an empty value. They note that here
// instead (per thread); whoever converts rows takes the note after the last
// row and fails with it rather than keep a record with a lost field.
void zil_row_note_failure(std::int32_t status);
// The first noted failure since the last take (0: none), and clears it.
std::int32_t zil_row_failure_take();
