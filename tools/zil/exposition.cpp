/*
 * Renders one printer's status report, or the tool's build versions, as Prometheus text.
 * probe_page drives the first: it asks probe_up for the verdict, writes the probe's own metrics,
 * then hands each part whose status is ZIL_OK to its series function, which picks labels and
 * values for one shared ExpositionWriter. The writer appends to a single string and remembers the
 * current family, so a family's samples must be finished before the next family starts.
 * probe_reads and probe_up work from the same list of required parts, so what is read and what
 * decides the verdict stay in step.
 */
#include "exposition.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <map>
#include <vector>

#include "printer_words.h"
#include "text_form.h"

namespace zil_tool {

namespace {

// The parts a printer must answer to be up.
constexpr StatusPart kProbeParts[] = {StatusPart::Printer,     StatusPart::InputTrays, StatusPart::OutputTrays,
                                      StatusPart::Toners,      StatusPart::Alerts,     StatusPart::Devices};
// Read as well, for who the printer is; their failure only leaves them out.
constexpr StatusPart kIdentityParts[] = {StatusPart::Storage, StatusPart::Options};

// Label words are the MIBs' enumeration names, which is what users of other
// SNMP exporters already match on; codes without a name stay numbers.
std::string unit_label(std::int32_t code) { return word_or_number(capacity_unit_name(code), code); }
std::string severity_label(std::int32_t code) { return word_or_number(alert_severity_name(code), code); }
std::string group_label(std::int32_t code) { return word_or_number(alert_group_name(code), code); }
std::string device_type_label(std::int32_t code) { return word_or_number(device_type_name(code), code); }

// Taking the array by reference lets the compiler deduce N, so the length passed on is the field's
// real size. A plain pointer does not match this template.
template <std::size_t N>
std::string text(const char (&field)[N]) {
    return utf8_text(field, N);
}

// The label is the record's one-based place in its vector, not an index reported by the device.
// Series of the same record in different families carry the same number and can be joined on it.
std::string position(std::size_t i) { return std::to_string(i + 1); }

// The Printer MIB's levels and capacities: -1 (other), -2 (unknown) and -3
// (some remaining) are states, not amounts.
struct Level {
    std::int32_t level, max_capacity;
    bool has_level() const { return level >= 0; }
    // A maximum of 0 is still published as an amount; only the ratio has to exclude it, to avoid
    // dividing by zero.
    bool has_max() const { return max_capacity >= 0; }
    bool has_ratio() const { return level >= 0 && max_capacity > 0; }
    // The cast prevents integer division: 30 of 120 gives 0.25, not 0. A level above the maximum,
    // such as 120 of 100, is capped at 1.
    double ratio() const { return std::min(1.0, static_cast<double>(level) / max_capacity); }
    bool some_remaining() const { return level == -3; }
};

// The four series of a level: level, maximum, ratio, some remaining.
struct LevelFamilies {
    // The tables below fill these fields by position, so each name must be followed directly by
    // its help text, in this order of families.
    const char* level;
    const char* level_help;
    const char* max;
    const char* max_help;
    const char* ratio;
    const char* ratio_help;
    const char* some;
    const char* some_help;
};

// Makes four passes over the records because the format wants the samples of one family together.
// Each pass drops records that have no such figure. A record with level -3 and maximum 100 gives
// no level and no ratio, but a maximum of 100 and a "some remaining" of 1. `write` receives the
// record's place as well as the record, so skipped records do not shift the index of later ones.
template <typename Record, typename LevelOf, typename LabelsOf>
void level_series(ExpositionWriter& w, const LevelFamilies& f, const std::vector<Record>& records, LevelOf level_of,
                  LabelsOf write) {
    w.family(f.level, "gauge", f.level_help);
    for (std::size_t i = 0; i < records.size(); ++i)
        if (const Level l = level_of(records[i]); l.has_level()) write(i, records[i], l.level);
    w.family(f.max, "gauge", f.max_help);
    for (std::size_t i = 0; i < records.size(); ++i)
        if (const Level l = level_of(records[i]); l.has_max()) write(i, records[i], l.max_capacity);
    w.family(f.ratio, "gauge", f.ratio_help);
    for (std::size_t i = 0; i < records.size(); ++i)
        if (const Level l = level_of(records[i]); l.has_ratio()) write(i, records[i], l.ratio());
    w.family(f.some, "gauge", f.some_help);
    // Only records in this state get a sample, so a missing series, not a 0, means the printer did
    // not say so.
    for (std::size_t i = 0; i < records.size(); ++i)
        if (level_of(records[i]).some_remaining()) write(i, records[i], 1);
}

void printer_series(ExpositionWriter& w, const ZilPrinterInfo& p) {
    w.single("zil_printer_status", "gauge",
             "hrPrinterStatus: 1 other, 2 unknown, 3 idle, 4 printing, 5 warmup.", p.printer_status);
    w.family("zil_printer_detected_error", "gauge",
             "1 when the printer reports the condition in hrPrinterDetectedErrorState, else 0.");
    // The empty name ends the loop, so the list of names also bounds the reads from error_state:
    // naming a further bit requires that the array holds it.
    for (std::size_t bit = 0; *detected_error_name(bit) != '\0'; ++bit) {
        // Bits count from the high-order end of the first byte. For bit 10 the byte is 10 / 8 = 1
        // and the mask is 0x80 >> 2 = 0x20.
        const bool set = (p.error_state[bit / 8] & (0x80u >> (bit % 8))) != 0;
        w.sample({{"condition", detected_error_name(bit)}}, set ? 1 : 0);
    }
}

void supply_series(ExpositionWriter& w, const std::vector<ZilTonerInfo>& supplies) {
    static constexpr LevelFamilies kFamilies = {
        "zil_supply_level", "Current level of the marker supply, in its unit.",
        "zil_supply_max_capacity", "Maximum capacity of the marker supply, in its unit.",
        "zil_supply_level_ratio", "Level of the marker supply as a fraction of its maximum capacity.",
        "zil_supply_some_remaining", "1 when the printer only says that some of the supply remains."};
    // The first lambda maps the record to a Level, the second writes the labels. Two supplies with
    // the same description stay separate series through their index.
    level_series(
        w, kFamilies, supplies, [](const ZilTonerInfo& t) { return Level{t.level, t.max_capacity}; },
        [&w](std::size_t i, const ZilTonerInfo& t, double v) {
            w.sample({{"index", position(i)},
                      {"description", text(t.description)},
                      {"unit", unit_label(t.supply_unit)}},
                     v);
        });
}

void input_tray_series(ExpositionWriter& w, const std::vector<ZilInputTrayInfo>& trays) {
    static constexpr LevelFamilies kFamilies = {
        "zil_input_tray_level", "Current level of the input tray, in its unit.",
        "zil_input_tray_max_capacity", "Maximum capacity of the input tray, in its unit.",
        "zil_input_tray_level_ratio", "Level of the input tray as a fraction of its maximum capacity.",
        "zil_input_tray_some_remaining", "1 when the printer only says that some media remains in the tray."};
    // Kept in a variable because the status family below uses it too, which gives status and level
    // samples identical labels.
    auto write = [&w](std::size_t i, const ZilInputTrayInfo& t, double v) {
        w.sample({{"index", position(i)},
                  {"name", text(t.name)},
                  {"media_name", text(t.media_name)},
                  {"unit", unit_label(t.capacity_unit)},
                  {"type", word_or_number(input_type_name(t.type), t.type)}},
                 v);
    };
    level_series(
        w, kFamilies, trays, [](const ZilInputTrayInfo& t) { return Level{t.current_level, t.max_capacity}; },
        write);
    w.family("zil_input_tray_status", "gauge", "prtInputStatus: the input tray's sub-unit status bits.");
    // The status is written unfiltered for each tray, even for one whose level and maximum are
    // both unknown.
    for (std::size_t i = 0; i < trays.size(); ++i) write(i, trays[i], trays[i].status);
}

void output_tray_series(ExpositionWriter& w, const std::vector<ZilOutputTrayInfo>& trays) {
    w.family("zil_output_tray_status", "gauge", "prtOutputStatus: the output tray's sub-unit status bits.");
    for (std::size_t i = 0; i < trays.size(); ++i)
        w.sample({{"index", position(i)}, {"name", text(trays[i].name)}}, trays[i].status);
}

void alert_series(ExpositionWriter& w, const std::vector<ZilAlertInfo>& alerts) {
    // The named severities always show, so a rule can compare with 0.
    std::map<std::string, int> counts;
    // A severity outside these four is still counted below, under its own label, but appears only
    // while some alert has it.
    for (const std::int32_t code : {1, 3, 4, 5}) counts[severity_label(code)] = 0;
    // Counting by label rather than code merges codes that share a word, so no label set is
    // written twice. The map also fixes the output order.
    for (const ZilAlertInfo& a : alerts) ++counts[severity_label(a.severity)];
    w.family("zil_alerts", "gauge", "Number of alerts in the printer's alert table, by severity.");
    for (const auto& [severity, count] : counts) w.sample({{"severity", severity}}, count);
    w.family("zil_alert_info", "gauge", "One alert of the printer's alert table; the value is always 1.");
    for (std::size_t i = 0; i < alerts.size(); ++i) {
        const ZilAlertInfo& a = alerts[i];
        // Alerts can agree in every other label; the index keeps them from becoming duplicate
        // series, which Prometheus rejects.
        w.sample({{"index", position(i)},
                  {"severity", severity_label(a.severity)},
                  {"group", group_label(a.group)},
                  {"location", std::to_string(a.location)},
                  {"code", std::to_string(a.code)},
                  {"description", text(a.description)}},
                 1);
    }
}

void device_series(ExpositionWriter& w, const std::vector<ZilDeviceInfo>& devices) {
    w.family("zil_device_status", "gauge",
             "hrDeviceStatus: 1 unknown, 2 running, 3 warning, 4 testing, 5 down.");
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const ZilDeviceInfo& d = devices[i];
        w.sample({{"index", position(i)},
                  {"type", device_type_label(d.type)},
                  {"description", text(d.description)}},
                 d.status);
    }
}

// An option that was listed but failed to read counts as absent, so callers need only a null
// check. The pointer refers into `options` and lives no longer than that vector's elements.
const OptionValue* find_option(const std::vector<OptionValue>& options, const char* name) {
    for (const OptionValue& v : options)
        if (v.name == name && v.status == ZIL_OK) return &v;
    return nullptr;
}

// A missing, failed or non-text option gives an empty string, so the label is still written, with
// an empty value, which Prometheus treats like no label.
std::string option_text(const std::vector<OptionValue>& options, const char* name) {
    const OptionValue* v = find_option(options, name);
    return v != nullptr && v->kind == OptionValue::Text ? v->text : std::string();
}

// Who the printer is, from the options block: what the library reads of the
// device (sysName, the controller's hrDeviceDescr and its version numbers,
// the NetWare name) and which parts it has.
void identity_series(ExpositionWriter& w, const OptionsReport& o) {
    // Needs all three numbers: 3, 12 and 0 give "3.12.0". If one is missing the text is cleared,
    // so a shortened version such as "3.12" is never shown.
    std::string version;
    for (const char* part : {"PrinterRomVersionMajor", "PrinterRomVersionMinor", "PrinterRomVersionRevision"}) {
        const OptionValue* v = find_option(o.device, part);
        if (v == nullptr) {
            version.clear();
            break;
        }
        version += (version.empty() ? "" : ".") + std::to_string(v->number);
    }
    w.family("zil_printer_info", "gauge",
             "Who the printer is: sysName, the controller's description and version, the NetWare name; "
             "the value is always 1.");
    w.sample({{"sys_name", option_text(o.device, "SysName")},
              {"firmware", option_text(o.device, "PrinterRomVersion")},
              {"firmware_version", version},
              {"netware_name", option_text(o.device, "NetWareSAPUnitName")}},
             1);
    // Without a usable value the whole family is left out. The cast precedes the multiplication,
    // so the product is formed as a double: 65536 KB become 67108864 bytes.
    if (const OptionValue* kib = find_option(o.device, "MemorySizeInKByte"); kib != nullptr && kib->number >= 0)
        w.single("zil_printer_memory_bytes", "gauge", "hrMemorySize: the printer's memory, in bytes.",
                 static_cast<double>(kib->number) * 1024);
    // The library's own option names, snake-cased: what the printer has.
    static constexpr std::pair<const char*, const char*> kParts[] = {
        {"Scanner", "scanner"},          {"Copier", "copier"},           {"HardDisk", "hard_disk"},
        {"DuplexModule", "duplex_module"}, {"InTrayMSI", "manual_feed_tray"}, {"InTrayEx1", "input_tray_ex1"},
        {"InTrayEx3", "input_tray_ex3"}};
    // An option that could not be read gets no sample, which keeps "not known" apart from a 0.
    w.family("zil_printer_has", "gauge", "1 when the printer has the part, else 0.");
    for (const auto& [option, label] : kParts)
        if (const OptionValue* v = find_option(o.device, option); v != nullptr) w.sample({{"part", label}}, v->number);
}

void storage_series(ExpositionWriter& w, const std::vector<ZilStorageInfo>& areas) {
    w.family("zil_storage_size_bytes", "gauge", "hrStorageSize times hrStorageAllocationUnits: the area's size in bytes.");
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const ZilStorageInfo& s = areas[i];
        // Areas without a usable size or unit are skipped but keep their place: if the first is
        // skipped, the second still has index 2. A size of 0 is valid and is written.
        if (s.size < 0 || s.allocation_units <= 0) continue;
        w.sample({{"index", position(i)},
                  {"type", word_or_number(storage_type_word(s.type), s.type)},
                  {"description", text(s.description)}},
                 static_cast<double>(s.size) * static_cast<double>(s.allocation_units));
    }
}

// Maps a part to its status field, so that probe_up can loop over a list of parts. A new
// StatusPart needs a case here before it joins kProbeParts.
std::int32_t part_status(const StatusReport& r, StatusPart part) {
    switch (part) {
    case StatusPart::Printer: return r.printer_status;
    case StatusPart::InputTrays: return r.inputs.status;
    case StatusPart::OutputTrays: return r.outputs.status;
    case StatusPart::Toners: return r.toners.status;
    case StatusPart::Alerts: return r.alerts.status;
    case StatusPart::Storage: return r.storage.status;
    case StatusPart::Devices: return r.devices.status;
    case StatusPart::Options: return r.options.refresh_status;
    }
    // Reached only by a value without a case; the error code makes probe_up treat such a part as
    // failed.
    return ZIL_E_INVALID_ARG;
}

}  // namespace

// Works in one pass, so the backslashes it adds are not escaped again: a"b becomes a\"b. Bytes of
// multi-byte UTF-8 characters never equal these ASCII characters and pass through unchanged.
std::string escape_label_value(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        if (c == '\\') out += "\\\\";
        else if (c == '"') out += "\\\"";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

std::string sample_value(double value) {
    // Infinity and NaN are handled first because std::to_chars would spell them in its own
    // lower-case form.
    if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
    if (std::isnan(value)) return "NaN";
    // Counts and codes are whole numbers: written in full, never as 4e+09.
    if (std::trunc(value) == value && std::fabs(value) < 9007199254740992.0)
        return std::to_string(static_cast<std::int64_t>(value));
    // Reached by fractions and by whole numbers from 2^53 up, the point where doubles stop holding
    // every integer. The shortest form of a double fits easily into 64 characters.
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return ec == std::errc() ? std::string(buffer.data(), end) : std::string("NaN");
}

// Only stores the texts and arms the header. It must come before the first sample: header_written_
// starts out true, so a sample without a family would have neither header nor name.
void ExpositionWriter::family(const char* name, const char* type, const char* help) {
    name_ = name;
    type_ = type;
    help_ = help;
    header_written_ = false;
}

// Appends one line such as zil_alerts{severity="critical"} 2. The suffix goes on the sample's name
// only; HELP and TYPE keep the plain family name.
void ExpositionWriter::sample(Labels labels, double value, const char* suffix) {
    if (!header_written_) {
        text_ += "# HELP " + name_ + ' ' + help_ + "\n# TYPE " + name_ + ' ' + type_ + '\n';
        header_written_ = true;
    }
    text_ += name_;
    text_ += suffix;
    if (labels.size() > 0) {
        // The separator starts as the opening brace and turns into a comma after the first label,
        // so no check for the first label is needed.
        char sep = '{';
        for (const auto& [label, value_text] : labels) {
            text_ += sep;
            text_ += label;
            text_ += "=\"" + escape_label_value(value_text) + '"';
            sep = ',';
        }
        text_ += '}';
    }
    text_ += ' ' + sample_value(value) + '\n';
}

void ExpositionWriter::single(const char* name, const char* type, const char* help, double value) {
    family(name, type, help);
    sample({}, value);
}

// Covers both lists, so the identity parts are read although they have no say in probe_up.
bool probe_reads(StatusPart part) {
    for (const StatusPart p : kProbeParts)
        if (p == part) return true;
    for (const StatusPart p : kIdentityParts)
        if (p == part) return true;
    return false;
}

bool probe_up(const ProbeOutcome& outcome) {
    if (outcome.report == nullptr) return false;
    for (const StatusPart part : kProbeParts)
        if (part_status(*outcome.report, part) != ZIL_OK) return false;
    return true;
}

std::string probe_page(const ProbeOutcome& outcome) {
    ExpositionWriter w;
    w.single("zil_up", "gauge", "1 when the printer answered every read and is a supported model, else 0.",
             probe_up(outcome) ? 1 : 0);
    w.single("zil_probe_duration_seconds", "gauge", "How long the probe of the printer took.", outcome.seconds);
    // The reason is written only when down, and an outcome without one falls back to "error", so
    // zil_up 0 comes with exactly one reason.
    if (!probe_up(outcome)) {
        w.family("zil_probe_error_info", "gauge",
                 "Why zil_up is 0: resolve, timeout, unsupported, snmpv3, time_budget, read or error; "
                 "the value is always 1.");
        w.sample({{"reason", outcome.error_reason != nullptr ? outcome.error_reason : "error"}}, 1);
    }
    // Even a printer that was not opened gets a valid page with the probe metrics above.
    if (outcome.report == nullptr) return w.text();
    const StatusReport& r = *outcome.report;
    // Each part is tested separately from the verdict: if only the toners failed, zil_up is 0 but
    // trays, alerts and devices still appear.
    if (r.options.refresh_status == ZIL_OK) identity_series(w, r.options);
    if (r.printer_status == ZIL_OK) printer_series(w, r.printer);
    if (r.toners.status == ZIL_OK) supply_series(w, r.toners.records);
    if (r.inputs.status == ZIL_OK) input_tray_series(w, r.inputs.records);
    if (r.outputs.status == ZIL_OK) output_tray_series(w, r.outputs.records);
    if (r.alerts.status == ZIL_OK) alert_series(w, r.alerts.records);
    if (r.devices.status == ZIL_OK) device_series(w, r.devices.records);
    if (r.storage.status == ZIL_OK) storage_series(w, r.storage.records);
    return w.text();
}

std::string build_info_text(const BuildVersions& versions) {
    ExpositionWriter w;
    // The versions travel as labels because a sample's value can only be a number.
    w.family("zil_build_info", "gauge",
             "The exporter's version and the Net-SNMP and OpenSSL it was built with; the value is always 1.");
    w.sample({{"version", versions.zil}, {"netsnmp", versions.netsnmp}, {"openssl", versions.openssl}}, 1);
    return w.text();
}

}  // namespace zil_tool
