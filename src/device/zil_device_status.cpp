/*
 * Reads a printer's status tables over SNMP and turns their rows into records the caller fetches
 * by index. A count call empties one list and walks that table's columns through walk_rows, whose
 * callback converts and appends row by row; the record calls then copy out of that list without
 * asking the device again. Job rows need more: their cells hold numbers that lookup_string
 * resolves in a string table, using the character set held in m_job_charset, so count_jobs reads
 * that first. Reads go out with the read community, while cancel_job, the one write here, uses the
 * write community.
 */
#include "device/zil_device_status.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "device/device_request.h"
#include "device/row_values.h"
#include "device/status_records.h"
#include "device/text_copy.h"
#include "device/usm_plugin.h"
#include "framework/log.h"
#include "framework/status.h"
#include "snmp/model/oid.h"
#include "snmp/model/pdu.h"
#include "snmp/model/value.h"

namespace {

constexpr const char* kPrinterColumns[] = {"1.3.6.1.2.1.25.3.5.1.1", "1.3.6.1.2.1.25.3.5.1.2"};
// The order here is the order in which the converter meets the cells, not the numeric one: column
// 3 comes last. Changing it means changing the converter with it.
constexpr const char* kStorageColumns[] = {"1.3.6.1.2.1.25.2.3.1.2", "1.3.6.1.2.1.25.2.3.1.4",
                                           "1.3.6.1.2.1.25.2.3.1.5", "1.3.6.1.2.1.25.2.3.1.3"};
constexpr const char* kDeviceColumns[] = {"1.3.6.1.2.1.25.3.2.1.2", "1.3.6.1.2.1.25.3.2.1.5",
                                          "1.3.6.1.2.1.25.3.2.1.3"};
constexpr const char* kInputColumns[] = {
    "1.3.6.1.2.1.43.8.2.1.2",  "1.3.6.1.2.1.43.8.2.1.3",  "1.3.6.1.2.1.43.8.2.1.4",  "1.3.6.1.2.1.43.8.2.1.5",
    "1.3.6.1.2.1.43.8.2.1.6",  "1.3.6.1.2.1.43.8.2.1.7",  "1.3.6.1.2.1.43.8.2.1.8",  "1.3.6.1.2.1.43.8.2.1.9",
    "1.3.6.1.2.1.43.8.2.1.10", "1.3.6.1.2.1.43.8.2.1.11", "1.3.6.1.2.1.43.8.2.1.12", "1.3.6.1.2.1.43.8.2.1.13",
    "1.3.6.1.2.1.43.8.2.1.18", "1.3.6.1.2.1.43.8.2.1.21", "1.3.6.1.2.1.43.8.2.1.22"};
constexpr const char* kOutputColumns[] = {"1.3.6.1.2.1.43.9.2.1.2", "1.3.6.1.2.1.43.9.2.1.6",
                                          "1.3.6.1.2.1.43.9.2.1.7", "1.3.6.1.2.1.43.9.2.1.12"};
// Column 6 stands behind 9 because cells are consumed in list order, so the toner converter
// receives it last.
constexpr const char* kTonerColumns[] = {"1.3.6.1.2.1.43.11.1.1.5", "1.3.6.1.2.1.43.11.1.1.7",
                                         "1.3.6.1.2.1.43.11.1.1.8", "1.3.6.1.2.1.43.11.1.1.9",
                                         "1.3.6.1.2.1.43.11.1.1.6"};
constexpr const char* kAlertColumns[] = {"1.3.6.1.2.1.43.18.1.1.2", "1.3.6.1.2.1.43.18.1.1.4",
                                         "1.3.6.1.2.1.43.18.1.1.5", "1.3.6.1.2.1.43.18.1.1.6",
                                         "1.3.6.1.2.1.43.18.1.1.7", "1.3.6.1.2.1.43.18.1.1.8"};
// One job row is joined from three tables, .59.6, .59.16 and .59.10. The callback in query_jobs
// consumes the twelve cells strictly in this order: type text, two integers, two counters, three
// indexed strings, one text, three times. A column added or moved here shifts every later read
// unless the callback changes too.
constexpr const char* kJobColumns[] = {
    "1.3.6.1.4.1.253.8.59.6.1.1.4",   "1.3.6.1.4.1.253.8.59.6.1.1.9",  "1.3.6.1.4.1.253.8.59.6.1.1.10",
    "1.3.6.1.4.1.253.8.59.16.1.1.5",  "1.3.6.1.4.1.253.8.59.16.1.1.6", "1.3.6.1.4.1.253.8.59.6.1.1.5",
    "1.3.6.1.4.1.253.8.59.6.1.1.6",   "1.3.6.1.4.1.253.8.59.10.1.1.7", "1.3.6.1.4.1.253.8.59.6.1.1.3",
    "1.3.6.1.4.1.253.8.59.10.1.1.10", "1.3.6.1.4.1.253.8.59.16.1.1.4", "1.3.6.1.4.1.253.8.59.16.1.1.7"};
// The job rows of .59.16 have the index of .59.6; those of .59.10 an index of their own.
constexpr char kJobSharedTable[] = "1.3.6.1.4.1.253.8.59.16.1.1";
// Length of the column prefix with its closing dot, so the row index starts at this position of
// the OID text. It holds for one-digit columns of .59.6; a column such as .10 would need 30.
constexpr std::size_t kJobIndexOffset6 = 29;   // "1.3.6.1.4.1.253.8.59.6.1.1.5."
constexpr std::size_t kJobIndexOffset10 = 30;  // "1.3.6.1.4.1.253.8.59.10.1.1.7."
constexpr char kStringTable[] = "1.3.6.1.4.1.253.8.51.5.1.1.4";
constexpr char kCancelJob[] = "1.3.6.1.4.1.253.8.76.3.2.1.1";
constexpr int kCancelJobValue = 1414;
constexpr std::int32_t kJobFilter17 = 17;

// A character set takes two steps: each row of the walked column supplies an index and a value,
// and both together form the index of the column that is then read.
struct SCharsetSource {
    const char* walked;
    const char* read;
};
// Indexed by the selector of query_charset, which is why that method refuses anything above 1
// before using it.
constexpr SCharsetSource kCharsetSources[] = {
    {"1.3.6.1.2.1.43.5.1.1.2", "1.3.6.1.2.1.43.7.1.1.4"},
    {"1.3.6.1.4.1.253.8.51.3.1.1.1", "1.3.6.1.4.1.253.8.51.4.1.1.7"},
};

// Accepts real arrays only. A plain pointer does not compile, so a wrong column count cannot slip
// in that way.
template <std::size_t N>
constexpr std::size_t count_of(const char* const (&)[N]) {
    return N;
}

void log_step(const char* step) { luc_log("Zil", LOG_ERROR, "%s", step); }

// Takes the next binding of a row with its OID: v = its value as a signed
// integer, oid text copied into `oid_text`. False when the row has no cell
// there (a NULL the walk put in its place).
bool take_indexed(CZilRowReader& row, std::int32_t* v, char* oid_text, std::size_t size) {
    *v = 0;
    // Emptied first, so a row without an OID leaves an empty text rather than the index of the
    // cell read before.
    oid_text[0] = '\0';
    luc::Owned<ILusOid> oid;
    const luc::Owned<ILusValue> value = row.take(&oid);
    if (value) *v = value->get_int32(nullptr);
    if (oid) zil_copy_text(oid_text, size, oid->text());
    return value && value->get_syntax() != ILusValue::SYNTAX_NULL;
}

// The next value as unsigned, leaving `out` as it was when the row has no
// cell there (a job without its .59.16 row keeps 0).
void read_cell(CZilRowReader& row, std::uint32_t* out) {
    // The cell is consumed even when it is NULL, which keeps the following reads on their own
    // columns.
    const luc::Owned<ILusValue> value = row.take();
    if (value && value->get_syntax() != ILusValue::SYNTAX_NULL) *out = value->get_uint32(nullptr);
}

}  // namespace

// Until set_write_community replaces it, cancel_job sends this community. The read community has
// no such default: read_community() gives null until one is set.
CZilDeviceStatus::CZilDeviceStatus() { zil_copy_text(m_write_community, "private"); }

CZilDeviceStatus::~CZilDeviceStatus() = default;

// Only the record lists are emptied. The printer record and both character sets stay, so a later
// count_jobs can still use the stored job character set.
void CZilDeviceStatus::clear_lists() {
    m_storage.clear();
    m_devices.clear();
    m_input_trays.clear();
    m_output_trays.clear();
    m_toners.clear();
    m_alerts.clear();
    m_jobs.clear();
}

void CZilDeviceStatus::set_read_community(const char* text) {
    zil_copy_text(m_read_community, text);
    // The flag, not the text, tells whether a community was given, so an empty community that was
    // set stays distinct from none at all.
    m_read_community_set = true;
}

void CZilDeviceStatus::set_write_community(const char* text) { zil_copy_text(m_write_community, text); }

std::int32_t CZilDeviceStatus::init(ILucNetworkAddress::EProtocol protocol, const char* address,
                                    IZilPluginUSM* usm, std::int32_t timeout, std::int32_t retries,
                                    std::int32_t max_message_size, CLusV3Cache* v3_cache,
                                    CLusSocketHolder* sockets) {
    return m_endpoint.init(protocol, address, usm, timeout, retries, static_cast<std::uint32_t>(max_message_size),
                           v3_cache, sockets);
}

// Common path of the table queries. A failing walk returns before any row is converted; after that
// the first failing row ends the loop. Records appended up to then stay in the list, so callers go
// by the status and not by the list's size.
template <class F>
std::int32_t CZilDeviceStatus::walk_rows(const char* const* columns, std::size_t count, F convert,
                                         const char* shared_table) {
    CZilTableRows rows;
    std::int32_t status = rows.walk(read_endpoint(), columns, count, shared_table);
    if (status != luc::kOk) return status;
    while (ILusPdu* row = rows.next()) {
        CZilRowReader reader(row);
        status = convert(reader);
        // An error of the callback wins. Otherwise a value the reader could not deliver fails the
        // row here, which lets callbacks read cell after cell without checking each one.
        if (status == luc::kOk) status = reader.status();
        if (status != luc::kOk) return status;
    }
    return luc::kOk;
}

std::int32_t CZilDeviceStatus::get_printer_info(ZilPrinterInfo* out) {
    if (out == nullptr) return luc::kInvalidArg;
    // Reset before the walk, since each row writes into the same record and the last one wins. The
    // caller's record is written only after the whole walk succeeded.
    m_printer = ZilPrinterInfo{};
    const std::int32_t status = walk_rows(kPrinterColumns, count_of(kPrinterColumns), [this](CZilRowReader& row) -> std::int32_t {
        zil_convert_printer(row, &m_printer);
        return luc::kOk;
    });
    if (status == luc::kOk) *out = m_printer;
    return status;
}

namespace {

template <class T>
std::int32_t append(CZilRecordList<T>& list, const T& record) {
    // A list that cannot grow becomes an error status, which makes walk_rows stop at this row.
    return list.push_back(record) ? luc::kOk : luc::kNoMemory;
}

}  // namespace

std::int32_t CZilDeviceStatus::query_storage() {
    // Emptied before the walk, so when the device does not answer the old records are gone and
    // cannot be taken for new ones. The other table queries keep the same rule.
    m_storage.clear();
    return walk_rows(kStorageColumns, count_of(kStorageColumns), [this](CZilRowReader& row) -> std::int32_t {
        ZilStorageInfo r;
        zil_convert_storage(row, &r);
        return append(m_storage, r);
    });
}

std::int32_t CZilDeviceStatus::query_devices() {
    m_devices.clear();
    return walk_rows(kDeviceColumns, count_of(kDeviceColumns), [this](CZilRowReader& row) -> std::int32_t {
        ZilDeviceInfo r;
        zil_convert_device(row, &r);
        return append(m_devices, r);
    });
}

std::int32_t CZilDeviceStatus::query_input_trays() {
    m_input_trays.clear();
    return walk_rows(kInputColumns, count_of(kInputColumns), [this](CZilRowReader& row) -> std::int32_t {
        ZilInputTrayInfo r;
        zil_convert_input_tray(row, &r);
        return append(m_input_trays, r);
    });
}

std::int32_t CZilDeviceStatus::query_output_trays() {
    m_output_trays.clear();
    return walk_rows(kOutputColumns, count_of(kOutputColumns), [this](CZilRowReader& row) -> std::int32_t {
        ZilOutputTrayInfo r;
        zil_convert_output_tray(row, &r);
        return append(m_output_trays, r);
    });
}

std::int32_t CZilDeviceStatus::query_toners() {
    m_toners.clear();
    return walk_rows(kTonerColumns, count_of(kTonerColumns), [this](CZilRowReader& row) -> std::int32_t {
        ZilTonerInfo r;
        // A row the converter refuses is skipped without failing the walk. Record indexes
        // therefore count kept toners, not table rows: if the second of three rows is refused,
        // index 1 is the third row.
        return zil_convert_toner(row, &r) ? append(m_toners, r) : luc::kOk;
    });
}

std::int32_t CZilDeviceStatus::query_alerts() {
    m_alerts.clear();
    return walk_rows(kAlertColumns, count_of(kAlertColumns), [this](CZilRowReader& row) -> std::int32_t {
        ZilAlertInfo r;
        zil_convert_alert(row, &r);
        return append(m_alerts, r);
    });
}

// Builds the OID from the table column, n, v and the job character set: n = 1, v = 5 and character
// set 4 give "1.3.6.1.4.1.253.8.51.5.1.1.4.1.5.4". The prefix has 28 characters and each number
// adds at most 12 with its dot, so 64 characters fit the buffer easily.
std::int32_t CZilDeviceStatus::lookup_string(std::int32_t n, std::int32_t v, char* out, std::size_t size) {
    char oid[128];
    std::snprintf(oid, sizeof oid, "%s.%ld.%ld.%ld", kStringTable, static_cast<long>(n), static_cast<long>(v),
                  static_cast<long>(m_job_charset));
    return zil_get_string(read_endpoint(), oid, false, out, size, true);
}

// Must be called when the reader stands at the sixth job column, and consumes three cells. For
// each one the row index in the cell's OID gives n and the cell's value gives v for lookup_string,
// so every text costs a further request.
std::int32_t CZilDeviceStatus::read_job_strings(CZilRowReader& row, ZilJobInfo* job) {
    char oid_text[1024];
    std::int32_t v = 0;
    char* const texts_6[] = {job->text_6_5, job->text_6_6};
    for (char* field : texts_6) {
        take_indexed(row, &v, oid_text, sizeof oid_text);
        // Both fields are passed with the size of text_6_5, so text_6_6 must not be declared
        // smaller.
        const std::int32_t status =
            lookup_string(zil_index_number_at(oid_text, kJobIndexOffset6), v, field, sizeof job->text_6_5);
        if (status != luc::kOk) return status;
    }
    // Without a cell of .59.10 the job has no text and no identifier of its
    // own: an index taken from elsewhere would name another job.
    if (!take_indexed(row, &v, oid_text, sizeof oid_text)) return luc::kOk;
    const std::int32_t status = lookup_string(zil_index_number_at(oid_text, kJobIndexOffset10), v, job->text_10_7,
                                              sizeof job->text_10_7);
    if (status != luc::kOk) return status;
    // The identifier comes from the OID of the .59.10 cell just read, so oid_text must not be
    // reused before this call.
    return zil_job_id_from_oid(oid_text, kJobIndexOffset10, job->job_id, sizeof job->job_id);
}

std::int32_t CZilDeviceStatus::query_jobs(std::uint32_t filter) {
    // Refused before the list is emptied, so a wrong filter leaves the earlier jobs readable.
    if (filter > 2) return luc::kInvalidArg;
    m_jobs.clear();
    return walk_rows(kJobColumns, count_of(kJobColumns), [this, filter](CZilRowReader& row) -> std::int32_t {
        // Zeroed because cells of the .59.16 row may be missing and read_cell then leaves its
        // field alone.
        ZilJobInfo job{};
        char text[256] = "";
        row.read_text(text, sizeof text);
        job.type = zil_job_type_code(text);
        row.read_int(&job.int_6_9);
        row.read_int(&job.int_6_10);
        read_cell(row, &job.uint_16_5);
        read_cell(row, &job.uint_16_6);
        // A reader that lost the type text reads no index: the lookups would
        // ask for another job.
        if (row.status() == luc::kOk) {
            const std::int32_t status = read_job_strings(row, &job);
            if (status != luc::kOk) return status;
        }
        row.read_text(job.text_6_3, sizeof job.text_6_3);
        // Same order as the last three columns of kJobColumns.
        ZilDateTime* const times[] = {&job.time_10_10, &job.time_16_4, &job.time_16_7};
        for (ZilDateTime* t : times) {
            std::int32_t status = luc::kOk;
            *t = zil_decode_date_time(row.take().get(), &status);
            // Hands the decoding status to the reader, from where walk_rows picks it up once the
            // row is done.
            row.fail(status);
        }

        // The filter is applied after the whole row was read, so a job it drops has still cost its
        // string lookups, and an error in such a job still fails the query.
        const bool is17 = job.int_6_9 == kJobFilter17;
        if (filter == 0 || (filter == 1 && !is17) || (filter == 2 && is17)) return append(m_jobs, job);
        return luc::kOk;
    }, kJobSharedTable);
}

// Walks the one source column and reads the real value for each row. With selector 0, a cell
// 1.3.6.1.2.1.43.5.1.1.2.1 holding 3 leads to a read of 1.3.6.1.2.1.43.7.1.1.4.1.3. Selector 1
// changes m_job_charset, and with it all later string lookups.
std::int32_t CZilDeviceStatus::query_charset(std::uint32_t selector, std::int32_t* out) {
    if (selector > 1) return luc::kInvalidArg;
    const SCharsetSource& source = kCharsetSources[selector];
    std::int32_t& field = selector == 0 ? m_printer_charset : m_job_charset;
    // One more than the column's length, to step over the dot in front of the row index.
    const std::size_t prefix = std::strlen(source.walked) + 1;
    const std::int32_t status = walk_rows(&source.walked, 1, [&](CZilRowReader& row) -> std::int32_t {
        char oid_text[1024];
        std::int32_t v = 0;
        take_indexed(row, &v, oid_text, sizeof oid_text);
        const std::int32_t n = zil_index_number_at(oid_text, prefix);
        char read[128];
        std::snprintf(read, sizeof read, "%s.%ld.%ld", source.read, static_cast<long>(n), static_cast<long>(v));
        int value = 0;
        const std::int32_t st = zil_get_integer(read_endpoint(), read, false, &value);
        // Stored row by row, so the last row decides. If a later row fails, the member keeps the
        // value of the earlier one, while `out` is not written.
        if (st == luc::kOk) field = value;
        return st;
    });
    if (status == luc::kOk && out != nullptr) *out = field;
    return status;
}

std::int32_t CZilDeviceStatus::cancel_job(const char* job_id) {
    if (job_id == nullptr) return luc::kInvalidArg;
    char index[1100];
    // The identifier is turned into an OID index before a request exists, so a malformed one costs
    // no traffic.
    std::int32_t status = zil_cancel_job_index(job_id, index, sizeof index);
    if (status != luc::kOk) return status;

    std::int32_t st = luc::kOk;
    // The only request here built with the write community instead of read_endpoint().
    const luc::Owned<ILucGetData> data(zil_begin_request(m_endpoint.with(m_write_community), nullptr, 0, false, &st));
    if (!data) return st;
    status = data->add_oid_integer(kCancelJob, index, kCancelJobValue);
    if (status != luc::kOk) {
        log_step("pGetData->add_oid_string()");
    } else {
        status = data->set_data();
        if (status != luc::kOk) log_step("pGetData->set_data()");
    }
    return status;
}

namespace {

template <class L>
std::int32_t write_count(std::int32_t status, const L& list, std::int32_t* count) {
    // The size is taken here, after the query argument has been evaluated. Passing list.size() as
    // an argument instead could read it before the query ran, as the order of arguments is not
    // fixed.
    if (status == luc::kOk && count != nullptr) *count = static_cast<std::int32_t>(list.size());
    return status;
}

}  // namespace

std::int32_t CZilDeviceStatus::count_storage(std::int32_t* count) {
    // Checked before the query, so a null count causes no traffic and leaves the list as it was.
    // The sibling counts do the same.
    if (count == nullptr) return luc::kInvalidArg;
    return write_count(query_storage(), m_storage, count);
}
std::int32_t CZilDeviceStatus::count_devices(std::int32_t* count) {
    if (count == nullptr) return luc::kInvalidArg;
    return write_count(query_devices(), m_devices, count);
}
std::int32_t CZilDeviceStatus::count_input_trays(std::int32_t* count) {
    if (count == nullptr) return luc::kInvalidArg;
    return write_count(query_input_trays(), m_input_trays, count);
}
std::int32_t CZilDeviceStatus::count_output_trays(std::int32_t* count) {
    if (count == nullptr) return luc::kInvalidArg;
    return write_count(query_output_trays(), m_output_trays, count);
}
std::int32_t CZilDeviceStatus::count_toners(std::int32_t* count) {
    if (count == nullptr) return luc::kInvalidArg;
    return write_count(query_toners(), m_toners, count);
}
std::int32_t CZilDeviceStatus::count_alerts(std::int32_t* count) {
    if (count == nullptr) return luc::kInvalidArg;
    return write_count(query_alerts(), m_alerts, count);
}

std::int32_t CZilDeviceStatus::count_jobs(std::uint32_t filter, std::int32_t* count) {
    if (count == nullptr || filter > 2) return luc::kInvalidArg;
    // Emptied first, as the other counts do: a failing character-set read must
    // not leave the previous call's jobs readable.
    m_jobs.clear();
    // Zero means not read yet. A value other than 0 is kept for the object's life unless
    // get_charset or query_charset reads it again; a device that reports 0 is asked at every
    // count.
    if (m_job_charset == 0) {
        const std::int32_t status = query_charset(1, nullptr);
        if (status != luc::kOk) return status;
    }
    return write_count(query_jobs(filter), m_jobs, count);
}

std::int32_t CZilDeviceStatus::get_charset(std::uint32_t selector, std::int32_t* out) {
    if (out == nullptr || selector > 1) return luc::kInvalidArg;
    // Asks the device at every call instead of returning the stored value, and refreshes that
    // stored value on the way.
    return query_charset(selector, out);
}

CZilDeviceStatus* zil_create_device_status(std::int32_t* status) {
    CZilDeviceStatus* object = new (std::nothrow) CZilDeviceStatus();
    luc::set_status(status, object != nullptr ? luc::kOk : luc::kNoMemory);
    return object;
}

void zil_release_device_status(CZilDeviceStatus* status) {
    if (status == nullptr) return;
    // The lists are emptied while the object is still whole; copies handed out earlier by the
    // record functions belong to their callers.
    status->clear_lists();
    delete status;
}
