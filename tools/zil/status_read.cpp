/*
 * Collects the state of one open printer into a StatusReport. read_status walks the parts in a
 * fixed order, asks the gate before each one, and stores either the gate's refusal or the outcome
 * of the library calls as that part's status. A failure stays within its part and the walk goes
 * on. Options take two steps: a refresh of the whole block, then one read per named option, with
 * the tray count from the device options deciding how many trays are read.
 */
#include "status_read.h"

#include <cstring>
#include <type_traits>
#include <utility>

#include "text_form.h"

namespace zil_tool {

namespace {

// kind selects the library getter and tells later code which field holds the value: text for Text,
// number for the other two. A failure is kept in status and does not stop the caller's loop.
OptionValue read_option(CZilHandle* h, const char* name, OptionValue::Kind kind, std::uint16_t index) {
    OptionValue v;
    v.name = name;
    v.kind = kind;
    switch (kind) {
    case OptionValue::Integer:
        v.status = ZilGetOptionValueInteger(h, name, index, &v.number);
        break;
    case OptionValue::Boolean: {
        // The getter writes a 16-bit flag, so it needs its own variable rather than a pointer to
        // the 32-bit number. Any non-zero flag is stored as 1.
        std::int16_t flag = 0;
        v.status = ZilGetOptionValueBoolean(h, name, index, &flag);
        v.number = flag != 0 ? 1 : 0;
        break;
    }
    case OptionValue::Text: {
        // Zeroing the buffer keeps it a valid empty string if the call fails without writing to
        // it.
        char buffer[512] = {};  // the longest option text takes 256 bytes
        v.status = ZilGetOptionValueString(h, name, index, buffer);
        v.text = display_text(buffer);
        break;
    }
    }
    return v;
}

}  // namespace

OptionsReport read_options(CZilHandle* h) {
    // Each kind must fit the option, since it picks the getter. "NumberOfInputTray" has to stay in
    // this table, because the loop below takes the tray count from it.
    static constexpr std::pair<const char*, OptionValue::Kind> kDeviceOptions[] = {
        {"SysName", OptionValue::Text},
        {"PrinterRomVersion", OptionValue::Text},
        {"PrinterRomVersionMajor", OptionValue::Integer},
        {"PrinterRomVersionMinor", OptionValue::Integer},
        {"PrinterRomVersionRevision", OptionValue::Integer},
        {"MemorySizeInKByte", OptionValue::Integer},
        {"MemorySizeInMByte", OptionValue::Integer},
        {"NumberOfInputTray", OptionValue::Integer},
        {"NetWareSAPUnitName", OptionValue::Text},
        {"Scanner", OptionValue::Boolean},
        {"Copier", OptionValue::Boolean},
        {"HardDisk", OptionValue::Boolean},
        {"DuplexModule", OptionValue::Boolean},
        {"InTrayMSI", OptionValue::Boolean},
        {"InTrayEx1", OptionValue::Boolean},
        {"InTrayEx3", OptionValue::Boolean},
        {"PaperSizeGroupSetting", OptionValue::Integer},
        {"PaperSize8KSetting", OptionValue::Integer},
        {"PrintLimitedColorSetting", OptionValue::Integer},
        {"UserPromptSetting", OptionValue::Integer},
        {"MinPasswordLength", OptionValue::Integer},
    };
    static constexpr std::pair<const char*, OptionValue::Kind> kTrayOptions[] = {
        {"InputTrayIndex", OptionValue::Integer},
        {"InputTrayName", OptionValue::Text},
        {"InputTrayType", OptionValue::Integer},
        {"InputTrayDescription", OptionValue::Text},
        {"InputTrayMediaType", OptionValue::Text},
        {"InputTrayMediaSize", OptionValue::Integer},
        {"InputTrayMediaDirection", OptionValue::Integer},
        {"InputTrayMediaDimFeedDirChosen", OptionValue::Integer},
        {"InputTrayMediaDimXFeedDirChosen", OptionValue::Integer},
        {"InputTrayMaxCapacityInSheets", OptionValue::Integer},
        {"InputTrayCurrentLevelInPercent", OptionValue::Integer},
    };
    OptionsReport report;
    // The refresh comes before the option reads. If it fails, both lists stay empty and
    // refresh_status tells why.
    report.refresh_status = ZilRefreshOptions(h);
    if (report.refresh_status != ZIL_OK) return report;
    // Stays 0 when the count cannot be read, so that no trays are read at all.
    std::int32_t trays = 0;
    for (const auto& [name, kind] : kDeviceOptions) {
        report.device.push_back(read_option(h, name, kind, 0));
        if (std::strcmp(name, "NumberOfInputTray") == 0 && report.device.back().status == ZIL_OK)
            trays = report.device.back().number;
    }
    // Tray indices start at 0, so a count of 3 reads 0, 1 and 2. The upper bound keeps t within
    // the 16-bit index it is cast to, and a negative count reads nothing.
    for (std::int32_t t = 0; t < trays && t < 0xFFFF; ++t) {
        std::vector<OptionValue> tray;
        for (const auto& [name, kind] : kTrayOptions)
            tray.push_back(read_option(h, name, kind, static_cast<std::uint16_t>(t)));
        report.trays.push_back(std::move(tray));
    }
    return report;
}

// The first failing option read, if any.
const OptionValue* first_option_failure(const OptionsReport& r) {
    // The pointer refers into r, so it is valid only while that report exists and its lists are
    // unchanged. Device options are searched before trays.
    for (const OptionValue& v : r.device)
        if (v.status != ZIL_OK) return &v;
    for (const auto& tray : r.trays)
        for (const OptionValue& v : tray)
            if (v.status != ZIL_OK) return &v;
    return nullptr;
}

StatusReport read_status(CZilHandle* h) {
    // This gate lets every part through, so both overloads share one reading sequence.
    return read_status(h, [](StatusPart) { return std::int32_t{ZIL_OK}; });
}

StatusReport read_status(CZilHandle* h, const StatusPartGate& gate) {
    StatusReport r;
    // The record type is taken from the list itself, so each call below names only its part, list
    // and two library functions. When the gate refuses, neither function is called and the list
    // stays empty.
    auto records = [&](StatusPart part, auto& list, auto count_fn, auto get_fn) {
        using Record = typename std::remove_reference_t<decltype(list.records)>::value_type;
        if (const std::int32_t status = gate(part); status != ZIL_OK) list.status = status;
        else list = read_records<Record>(h, count_fn, get_fn);
    };
    r.printer_status = gate(StatusPart::Printer);
    if (r.printer_status == ZIL_OK) r.printer_status = ZilGetPrinterInfo(h, &r.printer);
    // Clears anything a failed call may have written, so a non-OK status goes with a zeroed
    // record.
    if (r.printer_status != ZIL_OK) r.printer = ZilPrinterInfo{};
    records(StatusPart::InputTrays, r.inputs, ZilGetNumberOfInputTrayInfo, ZilGetInputTrayInfo);
    records(StatusPart::OutputTrays, r.outputs, ZilGetNumberOfOutputTrayInfo, ZilGetOutputTrayInfo);
    records(StatusPart::Toners, r.toners, ZilGetNumberOfTonerInfo, ZilGetTonerInfo);
    records(StatusPart::Alerts, r.alerts, ZilGetNumberOfAlertInfo, ZilGetAlertInfo);
    records(StatusPart::Storage, r.storage, ZilGetNumberOfStorageInfo, ZilGetStorageInfo);
    records(StatusPart::Devices, r.devices, ZilGetNumberOfDeviceInfo, ZilGetDeviceInfo);
    // Options have no record list, so the gate's code goes into refresh_status, the same field a
    // failed refresh uses.
    if (const std::int32_t status = gate(StatusPart::Options); status != ZIL_OK) r.options.refresh_status = status;
    else r.options = read_options(h);
    return r;
}

bool status_failed(const StatusReport& r) {
    // A part skipped by the gate counts as failed, since it carries the gate's non-OK code. So
    // does a single unreadable option, even when the refresh succeeded.
    return r.printer_status != ZIL_OK || r.inputs.status != ZIL_OK || r.outputs.status != ZIL_OK ||
           r.toners.status != ZIL_OK || r.alerts.status != ZIL_OK || r.storage.status != ZIL_OK ||
           r.devices.status != ZIL_OK || r.options.refresh_status != ZIL_OK ||
           first_option_failure(r.options) != nullptr;
}

}  // namespace zil_tool
