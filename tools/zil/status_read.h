// Reading everything the library knows of one open printer: what `zil status`
// shows, and what the fleet commands report per printer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tool_options.h"
#include "zil.h"

namespace zil_tool {

// Upper bound of every read loop over records the library keeps.
constexpr std::int32_t kMaxRecords = 100000;

class LibraryHandle {
public:
    LibraryHandle() = default;
    ~LibraryHandle() { ZilUnInit(handle_); }
    LibraryHandle(const LibraryHandle&) = delete;
    LibraryHandle& operator=(const LibraryHandle&) = delete;

    std::int32_t init() { return ZilInit(&handle_); }
    CZilHandle* get() const { return handle_; }

private:
    CZilHandle* handle_ = nullptr;
};

// The SNMPv3 record, wiped when it goes out of scope (it holds pass phrases).
class UsmRecord {
public:
    explicit UsmRecord(const ToolOptions& o)
        : UsmRecord(o.v3, o.user, o.level, o.auth, o.priv, o.auth_pass, o.priv_pass, o.context) {}
    UsmRecord(bool v3, const std::string& user, std::int32_t level, std::int32_t auth, std::int32_t priv,
              const std::string& auth_pass, const std::string& priv_pass, const std::string& context) {
        std::memset(&record_, 0, sizeof record_);
        if (!v3) return;
        std::snprintf(record_.user_name, sizeof record_.user_name, "%s", user.c_str());
        record_.security_level = level;
        record_.auth_protocol = auth;
        record_.priv_protocol = priv;
        std::snprintf(record_.auth_pass_phrase, sizeof record_.auth_pass_phrase, "%s", auth_pass.c_str());
        std::snprintf(record_.priv_pass_phrase, sizeof record_.priv_pass_phrase, "%s", priv_pass.c_str());
        std::snprintf(record_.context_name, sizeof record_.context_name, "%s", context.c_str());
    }
    ~UsmRecord() {
        volatile unsigned char* p = reinterpret_cast<volatile unsigned char*>(&record_);
        for (std::size_t i = 0; i < sizeof record_; ++i) p[i] = 0;
    }
    UsmRecord(const UsmRecord&) = delete;
    UsmRecord& operator=(const UsmRecord&) = delete;
    const ZilUsmParameters* get() const { return &record_; }

private:
    ZilUsmParameters record_;
};

template <typename Record>
struct RecordList {
    std::int32_t status = ZIL_OK;
    std::vector<Record> records;
};

template <typename Record, typename CountFn, typename GetFn>
RecordList<Record> read_records(CZilHandle* h, CountFn count_fn, GetFn get_fn) {
    RecordList<Record> list;
    std::int32_t count = -1;
    list.status = count_fn(h, &count);
    // A count call that failed part-way keeps the records converted before
    // the failure: read them until the index runs out.
    const std::int32_t limit = list.status == ZIL_OK ? count : kMaxRecords;
    for (std::int32_t i = 0; i < limit && i < kMaxRecords; ++i) {
        Record r{};
        const std::int32_t status = get_fn(h, i, &r);
        if (status == ZIL_E_INDEX_RANGE && list.status != ZIL_OK) break;
        if (status != ZIL_OK) {
            if (list.status == ZIL_OK) list.status = status;
            break;
        }
        list.records.push_back(r);
    }
    return list;
}

struct OptionValue {
    std::string name;
    enum Kind { Integer, Text, Boolean } kind = Integer;
    std::int32_t status = ZIL_OK;
    std::int32_t number = 0;
    std::string text;
};

struct OptionsReport {
    std::int32_t refresh_status = ZIL_OK;
    std::vector<OptionValue> device;
    std::vector<std::vector<OptionValue>> trays;
};

struct StatusReport {
    std::int32_t printer_status = ZIL_OK;
    ZilPrinterInfo printer{};
    RecordList<ZilInputTrayInfo> inputs;
    RecordList<ZilOutputTrayInfo> outputs;
    RecordList<ZilTonerInfo> toners;
    RecordList<ZilAlertInfo> alerts;
    RecordList<ZilStorageInfo> storage;
    RecordList<ZilDeviceInfo> devices;
    OptionsReport options;
};

// Reads the options block and every option the tool shows.
OptionsReport read_options(CZilHandle* h);
// The first failing option read, if any.
const OptionValue* first_option_failure(const OptionsReport& r);
// Reads the printer state, the six tables and the options of the open device.
StatusReport read_status(CZilHandle* h);

// The parts of a status read, in the order read_status reads them.
enum class StatusPart { Printer, InputTrays, OutputTrays, Toners, Alerts, Storage, Devices, Options };

// Asked before each part: ZIL_OK reads it; any other code skips the part and
// becomes its status. Lets a caller leave parts out or stop when out of time.
using StatusPartGate = std::function<std::int32_t(StatusPart)>;
StatusReport read_status(CZilHandle* h, const StatusPartGate& gate);
// Whether any part of the report failed.
bool status_failed(const StatusReport& r);

}  // namespace zil_tool
