// Conversion of table rows (response PDUs, values in column order) into the
// binary records of the API. Every converter zero-fills the record first; a
// value lost for lack of memory stays in the reader's status.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zil.h"

class CZilRowReader;
class ILusValue;

// Codes of OBJECT IDENTIFIER values, by exact text: the last arc of a known
// type OID, else 0.
std::int32_t zil_storage_type_code(const char* oid_text);
std::int32_t zil_device_type_code(const char* oid_text);
std::int32_t zil_job_type_code(const char* oid_text);

// RFC 2579 DateAndTime from the first seven bytes of the value (missing 0);
// -3 in `status` when the bytes could not be read.
ZilDateTime zil_decode_date_time(const ILusValue* value, std::int32_t* status = nullptr);

void zil_convert_storage(CZilRowReader& row, ZilStorageInfo* out);
void zil_convert_device(CZilRowReader& row, ZilDeviceInfo* out);
void zil_convert_input_tray(CZilRowReader& row, ZilInputTrayInfo* out);
void zil_convert_output_tray(CZilRowReader& row, ZilOutputTrayInfo* out);
// true when the supply is toner (prtMarkerSuppliesType 3): only those are kept.
bool zil_convert_toner(CZilRowReader& row, ZilTonerInfo* out);
void zil_convert_alert(CZilRowReader& row, ZilAlertInfo* out);
// hrPrinterStatus and the first four bytes of hrPrinterDetectedErrorState;
// writes over `out` without zeroing first (the last row wins).
void zil_convert_printer(CZilRowReader& row, ZilPrinterInfo* out);

// The decimal number that starts at `offset` in `oid_text`, up to the next
// non-digit; 0 when the text is shorter or holds no digit there.
std::int32_t zil_index_number_at(const char* oid_text, std::size_t offset);

// Job identifier from the index text of a job binding (the OID text after its
// first `offset` characters): drop two arcs, then an IMPLIED OCTET STRING of
// at most 8 arcs, copied up to its first zero byte. -2 for fewer than two
// arcs, -401 for an arc above 255.
std::int32_t zil_job_id_from_oid(const char* oid_text, std::size_t offset, char* out, std::size_t size);

// Index text of the job cancel SET: "101", the byte count, one arc per byte.
// -2 when the text does not fit `size`.
std::int32_t zil_cancel_job_index(const char* job_id, char* out, std::size_t size);
