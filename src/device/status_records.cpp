/*
 * Fills the API's records from table rows and translates between OID texts and the numbers or job
 * names they carry. The converters pull values from a CZilRowReader in column order and don't
 * check the single reads, so a caller looks at the reader's status once after the conversion. Type
 * columns arrive as OID texts and become small codes through code_of. The job functions work in
 * both directions: one decodes a name from a binding's index, the other encodes a name into the
 * index of a cancel request.
 */
#include "device/status_records.h"

#include <cstdio>
#include <cstring>

#include "device/row_values.h"
#include "device/text_copy.h"
#include "framework/owned.h"
#include "framework/status.h"
#include "snmp/model/oid.h"
#include "snmp/model/pdu.h"
#include "snmp/model/value.h"

namespace {

// Both ends are included.
struct SArcRange {
    std::int32_t first, last;
};

// Exact text match of `text` with prefix "." N for N in the ranges, first first.
std::int32_t code_of(const char* text, const char* prefix, const SArcRange* ranges, std::size_t n) {
    // 0 can stand for "unknown" because every range used here starts at 1 or higher.
    if (text == nullptr) return 0;
    // The longest candidate is 26 characters, a 22-character prefix plus ".207", so nothing is
    // cut.
    char candidate[64];
    for (std::size_t r = 0; r < n; ++r) {
        for (std::int32_t arc = ranges[r].first; arc <= ranges[r].last; ++arc) {
            std::snprintf(candidate, sizeof candidate, "%s.%d", prefix, arc);
            // The whole text must match: with the storage prefix, "1.3.6.1.2.1.25.2.1.4" gives 4,
            // but the same text with one more arc gives 0.
            if (std::strcmp(text, candidate) == 0) return arc;
        }
    }
    return 0;
}

// Text form of the next value, wide enough for any OID text we compare.
void next_oid_text(CZilRowReader& row, char* out, std::size_t size) { row.read_text(out, size); }

}  // namespace

std::int32_t zil_storage_type_code(const char* oid_text) {
    static constexpr SArcRange kRanges[] = {{1, 8}};
    return code_of(oid_text, "1.3.6.1.2.1.25.2.1", kRanges, 1);
}

std::int32_t zil_device_type_code(const char* oid_text) {
    static constexpr SArcRange kHostResources[] = {{1, 6}, {10, 21}};
    static constexpr SArcRange kVendor[] = {{101, 109}, {151, 154}, {201, 207}};
    // The standard host resources types are tried first, then the private enterprise branch. Their
    // ranges don't overlap, so a code also tells which branch it came from.
    const std::int32_t code = code_of(oid_text, "1.3.6.1.2.1.25.3.1", kHostResources, 2);
    return code != 0 ? code : code_of(oid_text, "1.3.6.1.4.1.253.8.52.2", kVendor, 3);
}

std::int32_t zil_job_type_code(const char* oid_text) {
    static constexpr SArcRange kRanges[] = {{1, 12}};
    return code_of(oid_text, "1.3.6.1.4.1.253.8.58.2", kRanges, 1);
}

ZilDateTime zil_decode_date_time(const ILusValue* value, std::int32_t* status) {
    std::uint8_t b[7];
    // On failure the bytes are already zeroed, so the result is an all-zero date and only `status`
    // tells it from a value without data.
    luc::set_status(status, zil_value_bytes(value, b, sizeof b));
    ZilDateTime t{};
    // The year is sent high byte first: 7 and 234 give 7 * 256 + 234 = 2026.
    t.year = static_cast<std::int16_t>(b[0] * 256 + b[1]);
    t.month = static_cast<std::int8_t>(b[2]);
    t.day = static_cast<std::int8_t>(b[3]);
    t.hour = static_cast<std::int8_t>(b[4]);
    t.minutes = static_cast<std::int8_t>(b[5]);
    t.seconds = static_cast<std::int8_t>(b[6]);
    return t;
}

void zil_convert_storage(CZilRowReader& row, ZilStorageInfo* out) {
    *out = ZilStorageInfo{};
    // Starts empty, so a row without a type column ends with code 0.
    char type[256] = {};
    next_oid_text(row, type, sizeof type);
    out->type = zil_storage_type_code(type);
    row.read_int(&out->allocation_units);
    row.read_int(&out->size);
    row.read_text(out->description, sizeof out->description);
}

void zil_convert_device(CZilRowReader& row, ZilDeviceInfo* out) {
    *out = ZilDeviceInfo{};
    char type[256] = {};
    next_oid_text(row, type, sizeof type);
    out->type = zil_device_type_code(type);
    row.read_int(&out->status);
    row.read_text(out->description, sizeof out->description);
}

void zil_convert_input_tray(CZilRowReader& row, ZilInputTrayInfo* out) {
    *out = ZilInputTrayInfo{};
    // The order of this array is the column order of the walk. Each read consumes one binding, so
    // moving, adding or dropping an entry shifts all later fields, the texts included, unless the
    // column list changes with it.
    std::int32_t* const ints[] = {&out->type,
                                  &out->dim_unit,
                                  &out->media_dim_feed_declared,
                                  &out->media_dim_xfeed_declared,
                                  &out->media_dim_feed_chosen,
                                  &out->media_dim_xfeed_chosen,
                                  &out->capacity_unit,
                                  &out->max_capacity,
                                  &out->current_level,
                                  &out->status};
    for (std::int32_t* field : ints) row.read_int(field);
    row.read_text(out->media_name, sizeof out->media_name);
    row.read_text(out->name, sizeof out->name);
    row.read_text(out->description, sizeof out->description);
    row.read_text(out->media_type, sizeof out->media_type);
    row.read_text(out->media_color, sizeof out->media_color);
}

void zil_convert_output_tray(CZilRowReader& row, ZilOutputTrayInfo* out) {
    *out = ZilOutputTrayInfo{};
    row.read_int(&out->type);
    row.read_int(&out->status);
    row.read_text(out->name, sizeof out->name);
    row.read_text(out->description, sizeof out->description);
}

bool zil_convert_toner(CZilRowReader& row, ZilTonerInfo* out) {
    *out = ZilTonerInfo{};
    // Stays 0 when the row is empty, which makes the function answer false.
    std::int32_t type = 0;
    row.read_int(&type);
    row.read_int(&out->supply_unit);
    row.read_int(&out->max_capacity);
    row.read_int(&out->level);
    row.read_text(out->description, sizeof out->description);
    // Decided after all columns are read, so `out` is filled for other supplies as well and the
    // caller has to drop it on false.
    return type == 3;
}

void zil_convert_alert(CZilRowReader& row, ZilAlertInfo* out) {
    *out = ZilAlertInfo{};
    row.read_int(&out->severity);
    row.read_int(&out->group);
    row.read_int(&out->group_index);
    row.read_int(&out->location);
    row.read_int(&out->code);
    row.read_text(out->description, sizeof out->description);
}

void zil_convert_printer(CZilRowReader& row, ZilPrinterInfo* out) {
    // A row with too few values leaves what an earlier row wrote in these fields.
    row.read_int(&out->printer_status);
    row.read_bytes(out->error_state, sizeof out->error_state);
}

std::int32_t zil_index_number_at(const char* oid_text, std::size_t offset) {
    if (oid_text == nullptr || std::strlen(oid_text) <= offset) return 0;
    // Unsigned, so a number beyond 32 bits wraps around without undefined behaviour. With
    // "1.3.6.12.7" and offset 6 the loop reads "12" and stops at the dot.
    std::uint32_t n = 0;
    for (const char* p = oid_text + offset; *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + static_cast<std::uint32_t>(*p - '0');
    }
    return static_cast<std::int32_t>(n);
}

std::int32_t zil_job_id_from_oid(const char* oid_text, std::size_t offset, char* out, std::size_t size) {
    if (oid_text == nullptr || out == nullptr || size == 0) return luc::kInvalidArg;
    // Set before the parsing, so every later failure leaves an empty job identifier.
    out[0] = '\0';
    const char* index_text = std::strlen(oid_text) > offset ? oid_text + offset : "";
    std::int32_t status = luc::kOk;
    const luc::Owned<ILusOid> index(lus_create_oid_text(index_text, &status));
    if (!index) return status;
    if (index->length() < 2) return luc::kInvalidArg;
    status = index->remove(0, 2);
    luc::Owned<ILusValue> bytes;
    if (status == luc::kOk) bytes.reset(lus_create_value(ILusValue::SYNTAX_OCTETS, &status));
    if (bytes) {
        // An index of exactly two arcs has nothing left to decode; read_index is skipped and the
        // call still succeeds.
        status = index->length() == 0 ? luc::kOk : bytes->read_index(index.get(), true, 8);
        if (status == luc::kOk) {
            std::size_t n = 0;
            const std::uint8_t* data = bytes->get_bytes(&n, nullptr);
            std::size_t len = 0;
            while (data != nullptr && len < n && data[len] != 0 && len + 1 < size) ++len;
            // The length stops at the first zero byte or at size - 1, so with size 4 a longer
            // identifier is cut to three bytes without an error.
            if (len > 0) std::memcpy(out, data, len);
            out[len] = '\0';
        }
    }
    return status;
}

std::int32_t zil_cancel_job_index(const char* job_id, char* out, std::size_t size) {
    if (job_id == nullptr || out == nullptr || size == 0) return luc::kInvalidArg;
    std::int32_t status = luc::kOk;
    // The index starts with the fixed arc 101; the job's bytes are appended behind it.
    const luc::Owned<ILusOid> index(lus_create_oid_text("101", &status));
    if (!index) return status;
    status = index->append_index_text(job_id, ILusValue::SYNTAX_OCTETS, false);
    if (status == luc::kOk) {
        const char* text = index->text();
        if (std::strlen(text) >= size) {
            status = luc::kInvalidArg;
        } else {
            std::memcpy(out, text, std::strlen(text) + 1);
        }
    }
    return status;
}
