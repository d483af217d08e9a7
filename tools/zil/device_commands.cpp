/*
 * Carries out the commands that query one printer or search for printers, and hands poll, check
 * and serve to their own functions. run_device_command turns the first operand into a Target; the
 * chosen run_ function then prepares a LibraryHandle, calls the library through it and writes text
 * or a single JSON document to out. Failure sentences go to err, and the return value becomes the
 * exit code. Status, jobs and charset do not stop at a failed read: they show what was read,
 * report the failure beside it and return kExitFailure.
 */
#include "device_commands.h"

#include <cstdio>
#include <cstring>
#include <iomanip>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "check_command.h"
#include "error_text.h"
#include "exit_codes.h"
#include "json_output.h"
#include "open_printer.h"
#include "poll_command.h"
#include "printer_address.h"
#include "printer_words.h"
#include "prometheus_sd.h"
#include "serve.h"
#include "status_json.h"
#include "status_read.h"
#include "text_form.h"
#include "zil.h"

namespace zil_tool {

namespace {

// The printer operand and where the library sends for it.
struct Target {
    // Points into ToolOptions::operands, so the options must outlive the Target.
    const std::string* operand = nullptr;  // as given; null: discovery's default destination
    Destination destination;

    // The operand, followed by the address a host name resolved to.
    std::string shown() const {
        if (operand == nullptr) return std::string();
        // An operand that already is the address is shown once, without the bracketed repetition.
        if (*operand == destination.address) return *operand;
        return *operand + " (" + destination.address + ")";
    }
};

// Operands go into JSON in display form, so the document stays valid UTF-8.
std::string shown_operand(const std::string& text) { return display_text(text.c_str(), text.size() + 1); }

// A failure that ends the command.
int fail(const ToolOptions& o, std::ostream& out, std::ostream& err, const std::string& what, std::int32_t code) {
    // The sentence goes to err in both modes; with JSON the same failure also goes to out, so a
    // program reading out still gets a document.
    err << "zil: " << failure_message(what, code) << '\n';
    if (o.json) write_json(out, Json{{"command", command_name(o.command)}, {"error", error_json(what, code)}});
    return kExitFailure;
}

// Sentences come without their final period, which is added here. A usage error writes no JSON,
// even when JSON was asked for.
int usage_failure(std::ostream& err, const std::string& sentence) {
    err << "zil: " << sentence << ".\n";
    return kExitUsage;
}

// A failure found by the tool itself, before the library is asked: no code.
int tool_failure(const ToolOptions& o, std::ostream& out, std::ostream& err, const std::string& sentence) {
    err << "zil: " << sentence << ".\n";
    if (o.json)
        write_json(out, Json{{"command", command_name(o.command)}, {"error", Json{{"message", sentence + "."}}}});
    return kExitFailure;
}

// Makes the handle, sets the communities and, with an address, opens the
// device. Returns an exit code; kExitOk when the handle is ready.
int prepare(LibraryHandle& handle, const ToolOptions& o, const Target* target, std::ostream& out,
            std::ostream& err) {
    // open_printer fills this with the description of the step that failed, and fail() joins it to
    // the status code.
    std::string what;
    const std::int32_t status = open_printer(handle, o, target != nullptr ? &target->destination : nullptr,
                                             target != nullptr ? target->shown() : std::string(), &what);
    if (status != ZIL_OK) return fail(o, out, err, what, status);
    return kExitOk;
}

// ---------------------------------------------------------------- discover

int run_discover(const ToolOptions& o, const Target& target, std::ostream& out, std::ostream& err) {
    LibraryHandle handle;
    // No target is passed, so no device is opened on this handle: the search below takes its
    // destination as an argument instead.
    if (int rc = prepare(handle, o, nullptr, out, err); rc != kExitOk) return rc;
    CZilHandle* h = handle.get();
    // The filters are kept in the handle and must be in place before the search runs. One refused
    // prefix ends the command.
    for (const std::string& prefix : o.oid_prefixes) {
        const std::int32_t status = ZilFindAddFilter(h, prefix.c_str());
        if (status != ZIL_OK) return fail(o, out, err, "cannot add the filter " + prefix, status);
    }
    // A null destination selects the library's default one; an empty string would not say the
    // same.
    const char* destination = target.operand != nullptr ? target.destination.address.c_str() : nullptr;
    std::int32_t count = 0;
    std::int32_t status;
    {
        // The record has to live through the search, which gets a pointer from it. The block ends
        // its life right afterwards, as no later call uses it.
        UsmRecord usm(o);
        status = ZilFindDeviceSNMPEx(h, destination, target.destination.protocol, snmp_version(o), usm.get(),
                                     o.timeout_ms, o.retries, &count);
    }
    if (status != ZIL_OK) {
        const std::string where = target.operand != nullptr ? " at " + target.shown() : std::string();
        return fail(o, out, err, "discovery" + where + " failed", status);
    }

    struct Found {
        std::string address, model, oid;
    };
    std::vector<Found> found;
    // ZilGetDeviceNext takes no index but walks a position held in the handle, so the position is
    // set back before the first record is fetched.
    ZilFindResetPosition(h);
    // Three things end the loop: the count the search reported, the kMaxRecords cap, and any
    // result other than 1, which keeps a half-filled record out of the list.
    for (std::int32_t i = 0; i < count && i < kMaxRecords; ++i) {
        char address[64] = {}, model[64] = {}, extra[64] = {}, oid[64] = {};
        if (ZilGetDeviceNext(h, address, model, extra, oid) != 1) break;
        found.push_back({display_text(address), display_text(model), display_text(oid)});
    }
    // Written before anything is shown, so that a failure is the command's
    // result; a failed discovery (above) leaves the file as it was.
    std::string written;
    // A search that succeeded without finding a printer still replaces the file, with an empty
    // target list. If the replacement fails, the command ends here and the printers found are not
    // shown.
    if (!o.prometheus_sd.empty()) {
        std::vector<DiscoveredPrinter> printers;
        for (const Found& f : found) printers.push_back({f.address, f.model, f.oid});
        std::string reason;
        if (!replace_file(o.prometheus_sd, prometheus_sd_document(printers), &reason))
            return tool_failure(o, out, err,
                                "cannot write the Prometheus targets to " + o.prometheus_sd + ": " + reason +
                                    "; the file is left as it was");
        const std::string what = found.empty()       ? "an empty target list"
                                 : found.size() == 1 ? "the printer"
                                                     : "the " + std::to_string(found.size()) + " printers";
        written = "Wrote " + what + " to " + o.prometheus_sd + ".\n";
    }

    if (o.json) {
        Json devices = Json::array();
        for (const Found& f : found) devices.push_back(Json{{"address", f.address}, {"model", f.model}, {"oid", f.oid}});
        // Without an operand the destination member is an empty string, so the member exists in
        // either case.
        Json document{{"command", "discover"},
                      {"destination", target.operand != nullptr ? shown_operand(*target.operand) : std::string()},
                      {"devices", std::move(devices)}};
        // This member stands in for the "Wrote ..." sentence, which would break the JSON if it
        // were printed to out.
        if (!o.prometheus_sd.empty()) document["prometheus_sd"] = shown_operand(o.prometheus_sd);
        write_json(out, document);
        return kExitOk;
    }
    // Finding nothing is a valid result and not a failure, hence kExitOk.
    if (found.empty()) {
        out << "No supported printer answered.\n" << written;
        return kExitOk;
    }
    out << "Found " << found.size() << (found.size() == 1 ? " printer:\n" : " printers:\n");
    for (const Found& f : found) {
        out << "  " << pad_to_width(f.address, 20) << ' ' << pad_to_width(f.model, 16) << ' ' << f.oid << '\n';
    }
    out << written;
    return kExitOk;
}

// ---------------------------------------------------------------- records

std::string unit_text(std::int32_t unit) { return word_or_number(capacity_unit_word(unit), unit); }

// Level of a tray or supply: a bar with percent, or the Printer MIB's
// special values in words.
std::string level_text(std::int32_t level, std::int32_t max_capacity, std::int32_t unit) {
    std::ostringstream s;
    // A negative percent means that no share can be given; the level then goes through the switch
    // below.
    const int percent = level_percent(level, max_capacity);
    if (percent >= 0) {
        s << level_bar(percent) << ' ' << std::setw(3) << percent << "%  " << level << " of " << max_capacity << ' '
          << unit_text(unit);
        return s.str();
    }
    switch (level) {
    case -3: s << "some left"; break;
    case -2: s << "level unknown"; break;
    case -1: s << "level not reported"; break;
    default: s << "level " << level; break;
    }
    // The capacity can be known although the level is not: level -3 with a capacity of 500 reads
    // "some left (capacity 500 ...)".
    if (max_capacity > 0) s << " (capacity " << max_capacity << ' ' << unit_text(unit) << ')';
    return s.str();
}

// Millimetres of a dimension in the Printer MIB's units, or -1.
double dimension_mm(std::int32_t unit, std::int32_t value) {
    if (value < 0) return -1;
    // Unit 4 counts micrometres, so 210000 gives 210 mm. Unit 3 counts ten-thousandths of an inch,
    // so 85000 gives 215.9 mm. Any other unit yields -1, which callers must treat as no size.
    if (unit == 4) return value / 1000.0;
    if (unit == 3) return value * 0.00254;
    return -1;
}

std::string media_size_text(const ZilInputTrayInfo& t) {
    double a = dimension_mm(t.dim_unit, t.media_dim_feed_chosen);
    double b = dimension_mm(t.dim_unit, t.media_dim_xfeed_chosen);
    // One missing dimension is enough to drop the size; the caller then prints neither the size
    // nor its colon.
    if (a <= 0 || b <= 0) return "";
    // The table lists the short side first, while feed and cross-feed swap with the paper's
    // orientation. Sorting lets 297 by 210 and 210 by 297 both match A4.
    if (a > b) std::swap(a, b);
    struct Named {
        const char* name;
        double short_mm, long_mm;
    };
    static constexpr Named kSizes[] = {{"A3", 297, 420},     {"A4", 210, 297},     {"A5", 148, 210},
                                       {"A6", 105, 148},     {"B4", 257, 364},     {"B5", 182, 257},
                                       {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6}, {"Ledger", 279.4, 431.8},
                                       {"Executive", 184.2, 266.7}};
    std::ostringstream s;
    // The tray's own media name says it better when there is one.
    const bool named_by_tray = t.media_name[0] != '\0';
    // With a media name from the tray the loop runs over an empty span, so only the millimetres
    // are written; print_status_text adds the tray's name after them.
    for (const Named& n : named_by_tray ? std::span<const Named>() : std::span<const Named>(kSizes)) {
        // Each side may be off by less than 2 mm. B5 and Executive overlap on the short side (182
        // and 184.2) and are told apart by the long one (257 and 266.7), so both sides must be
        // tested.
        if (a > n.short_mm - 2 && a < n.short_mm + 2 && b > n.long_mm - 2 && b < n.long_mm + 2) {
            s << n.name << ' ';
            break;
        }
    }
    // Rounds to whole millimetres: a Letter sheet of 215.9 by 279.4 reads "Letter 216 x 279 mm".
    s << std::fixed << std::setprecision(0) << a << " x " << b << " mm";
    return s.str();
}

// Type code 0 is the library's "not in its table".
std::string type_text(const char* word, std::int32_t code) {
    return code == 0 ? "unlisted type" : word_or_number(word, code);
}

std::string bytes_text(std::int64_t bytes) {
    static constexpr const char* kUnits[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
    double v = static_cast<double>(bytes);
    std::size_t u = 0;
    // 1023 stays in bytes and 1536 becomes "1.5 KiB". The second condition stops at the last unit,
    // so a larger size is shown as a high number of TiB rather than indexing past the table.
    while (v >= 1024 && u + 1 < std::size(kUnits)) {
        v /= 1024;
        ++u;
    }
    std::ostringstream s;
    if (u == 0) s << bytes << " bytes";
    else s << std::fixed << std::setprecision(1) << v << ' ' << kUnits[u];
    return s.str();
}

// Prints a section header, or its failure; true when records follow.
template <typename Record>
bool section_header(std::ostream& out, std::ostream& err, const char* title, const RecordList<Record>& list,
                    const std::string& what) {
    out << '\n' << title << " (" << list.records.size() << ")\n";
    if (list.status != ZIL_OK) {
        out << "  " << failure_message(what, list.status) << '\n';
        err << "zil: " << failure_message(what, list.status) << '\n';
    } else if (list.records.empty()) {
        out << "  none\n";
    }
    // Depends on the records alone and not on the status, so rows that were read before a failure
    // are still printed below its message.
    return !list.records.empty();
}

// ---------------------------------------------------------------- options

std::string option_text(const OptionValue& v) {
    // An unreadable option shows its failure in place of a value, so the other options can still
    // be listed.
    if (v.status != ZIL_OK) return "(" + failure_message("not readable", v.status) + ")";
    if (v.kind == OptionValue::Text) return v.text;
    if (v.kind == OptionValue::Boolean) return v.number != 0 ? "yes" : "no";
    return std::to_string(v.number);
}

// ---------------------------------------------------------------- status

int print_status_json(const std::string& address, const StatusReport& r, std::ostream& out) {
    // The kExitOk returned from here covers the writing only; run_status works out the exit code
    // from the report itself.
    Json document{{"command", "status"}, {"address", shown_operand(address)}};
    add_status_members(document, r);
    write_json(out, document);
    return kExitOk;
}

// Goes through the report section by section. A failed section puts its message on both streams
// and the next one is still printed, so a printer lacking one table keeps the rest of its output.
void print_status_text(const std::string& address, const StatusReport& r, std::ostream& out, std::ostream& err) {
    out << "Printer " << address << '\n';
    if (r.printer_status != ZIL_OK) {
        const std::string m = failure_message("cannot read the printer status", r.printer_status);
        out << "  " << m << '\n';
        err << "zil: " << m << '\n';
    } else {
        out << "  Status: " << word_or_number(printer_status_word(r.printer.printer_status), r.printer.printer_status)
            << '\n';
        const std::vector<std::string> errors = detected_errors(r.printer.error_state);
        out << "  Detected errors: ";
        if (errors.empty()) out << "none";
        for (std::size_t i = 0; i < errors.size(); ++i) out << (i ? ", " : "") << errors[i];
        out << '\n';
    }

    if (section_header(out, err, "Input trays", r.inputs, "cannot read the input trays")) {
        for (const ZilInputTrayInfo& t : r.inputs.records) {
            out << "  " << display_text(t.name) << " (" << word_or_number(input_type_word(t.type), t.type) << ")";
            const std::string size = media_size_text(t);
            if (!size.empty()) out << ": " << size;
            // In this list the arrays decay to pointers, so the limit of 64 bytes has to be passed
            // along explicitly. Empty fields are skipped, which avoids stray commas.
            for (const char* field : {t.media_name, t.media_type, t.media_color}) {
                const std::string text = display_text(field, 64);
                if (!text.empty()) out << ", " << text;
            }
            out << "\n      " << level_text(t.current_level, t.max_capacity, t.capacity_unit) << "; "
                << sub_unit_status_text(t.status) << '\n';
        }
    }
    if (section_header(out, err, "Output trays", r.outputs, "cannot read the output trays")) {
        for (const ZilOutputTrayInfo& t : r.outputs.records) {
            out << "  " << display_text(t.name) << " (" << word_or_number(output_type_word(t.type), t.type)
                << "): " << display_text(t.description) << "; " << sub_unit_status_text(t.status) << '\n';
        }
    }
    if (section_header(out, err, "Toner", r.toners, "cannot read the toner levels")) {
        for (const ZilTonerInfo& t : r.toners.records) {
            out << "  " << pad_to_width(display_text(t.description), 28) << ' '
                << level_text(t.level, t.max_capacity, t.supply_unit) << '\n';
        }
    }
    if (section_header(out, err, "Alerts", r.alerts, "cannot read the alerts")) {
        for (const ZilAlertInfo& a : r.alerts.records) {
            // std::left stays in force on the stream, unlike setw, which covers one item. Each row
            // therefore switches back to std::right, or the padding of later numbers would change
            // sides.
            out << "  " << std::left << std::setw(9) << word_or_number(alert_severity_word(a.severity), a.severity)
                << std::right << ' ' << display_text(a.description) << " ("
                << word_or_number(alert_group_word(a.group), a.group);
            if (a.group_index > 0) out << ' ' << a.group_index;
            // An empty word marks a code without a name, which is then shown as "code" and its
            // number.
            out << ", " << (*alert_code_word(a.code) != '\0' ? alert_code_word(a.code) : "code " + std::to_string(a.code))
                << ")\n";
        }
    }
    if (section_header(out, err, "Storage", r.storage, "cannot read the storage table")) {
        for (const ZilStorageInfo& s : r.storage.records) {
            // Widening before the multiplication matters: 1048576 units of 4096 bytes make
            // 4294967296, which does not fit in 32 bits, and print as "4.0 GiB".
            out << "  " << std::left << std::setw(15) << type_text(storage_type_word(s.type), s.type)
                << pad_to_width(display_text(s.description), 24) << std::right << ' '
                << bytes_text(static_cast<std::int64_t>(s.size) * s.allocation_units) << '\n';
        }
    }
    if (section_header(out, err, "Devices", r.devices, "cannot read the device table")) {
        for (const ZilDeviceInfo& d : r.devices.records) {
            out << "  " << std::left << std::setw(20) << type_text(device_type_word(d.type), d.type)
                << pad_to_width(display_text(d.description), 40) << std::right << ' '
                << word_or_number(device_status_word(d.status), d.status) << '\n';
        }
    }

    out << "\nOptions\n";
    // If the refresh failed, the single message replaces the whole section, and the check for
    // single unreadable options at the end is skipped with it.
    if (r.options.refresh_status != ZIL_OK) {
        const std::string m = failure_message("cannot read the printer's options", r.options.refresh_status);
        out << "  " << m << '\n';
        err << "zil: " << m << '\n';
        return;
    }
    for (const OptionValue& v : r.options.device)
        out << "  " << std::left << std::setw(26) << v.name << std::right << ' ' << option_text(v) << '\n';
    for (std::size_t t = 0; t < r.options.trays.size(); ++t) {
        out << "  InputTray[" << t << "]:";
        // Cuts the first nine characters, as many as "InputTray" has, because the row label
        // already says them. A name shorter than nine characters would make substr throw
        // std::out_of_range.
        for (const OptionValue& v : r.options.trays[t]) out << ' ' << v.name.substr(9) << '=' << option_text(v);
        out << '\n';
    }
    // Only the first unreadable option reaches err; the others are visible in their own places in
    // the list above.
    if (const OptionValue* bad = first_option_failure(r.options))
        err << "zil: " << failure_message("cannot read the option " + bad->name, bad->status) << '\n';
}

int run_status(const ToolOptions& o, const Target& target, std::ostream& out, std::ostream& err) {
    const std::string& address = o.operands[0];
    LibraryHandle handle;
    if (int rc = prepare(handle, o, &target, out, err); rc != kExitOk) return rc;
    CZilHandle* h = handle.get();

    // The whole report is read before anything is written, so both output forms and the exit code
    // rest on the same data.
    const StatusReport r = read_status(h);
    const bool failed = status_failed(r);
    if (o.json) {
        print_status_json(address, r, out);
        // The sentences still go to standard error.
        std::ostringstream ignored;
        // Runs the text form again for its side effect on err and throws its normal output away,
        // so the failure sentences are worded in one place for both modes.
        if (failed) print_status_text(address, r, ignored, err);
    } else {
        print_status_text(address, r, out, err);
    }
    return failed ? kExitFailure : kExitOk;
}

// ---------------------------------------------------------------- jobs

int run_jobs(const ToolOptions& o, const Target& target, std::ostream& out, std::ostream& err) {
    const std::string& address = o.operands[0];
    LibraryHandle handle;
    if (int rc = prepare(handle, o, &target, out, err); rc != kExitOk) return rc;
    const std::uint32_t filter = o.job_filter;
    // The lambda binds the filter, giving the count call the handle-and-count form that
    // read_records works with.
    RecordList<ZilJobInfo> jobs = read_records<ZilJobInfo>(
        handle.get(), [filter](CZilHandle* h, std::int32_t* n) { return ZilGetNumberOfJobInfo(h, filter, n); },
        ZilGetJobInfo);
    // Indexed by the filter, so the option has to be 0, 1 or 2 and this order has to match its
    // values.
    static constexpr const char* kFilterNames[] = {"all", "active", "done"};
    const char* what = "cannot read the job list";

    if (o.json) {
        Json document{{"command", "jobs"}, {"address", shown_operand(address)}, {"filter", kFilterNames[filter]}};
        // The error member comes in addition to the jobs member, which holds whatever records were
        // read.
        if (jobs.status != ZIL_OK) document["error"] = error_json(what, jobs.status);
        Json list = Json::array();
        for (const ZilJobInfo& j : jobs.records) {
            // strnlen keeps the read inside the field even when the identifier fills it without a
            // terminator. The hexadecimal form gives the identifier's exact bytes next to the
            // display form.
            const std::string id = std::string(j.job_id, strnlen(j.job_id, sizeof j.job_id));
            list.push_back(Json{{"job_id", display_text(j.job_id)},
                                {"job_id_hex", hex_bytes(id)},
                                {"type", j.type},
                                {"int_6_9", j.int_6_9},
                                {"int_6_10", j.int_6_10},
                                {"uint_16_5", j.uint_16_5},
                                {"uint_16_6", j.uint_16_6},
                                {"text_6_5", display_text(j.text_6_5)},
                                {"text_6_6", display_text(j.text_6_6)},
                                {"text_10_7", display_text(j.text_10_7)},
                                {"text_6_3", display_text(j.text_6_3)},
                                {"time_10_10", date_time_text(j.time_10_10)},
                                {"time_16_4", date_time_text(j.time_16_4)},
                                {"time_16_7", date_time_text(j.time_16_7)}});
        }
        document["jobs"] = std::move(list);
        write_json(out, document);
        if (jobs.status != ZIL_OK) err << "zil: " << failure_message(what, jobs.status) << '\n';
        return jobs.status == ZIL_OK ? kExitOk : kExitFailure;
    }

    out << "Jobs on " << address << " (" << kFilterNames[filter] << "): " << jobs.records.size() << '\n';
    for (const ZilJobInfo& j : jobs.records) {
        // State 17 is the one that gets a word here; other states appear as bare numbers.
        out << "  " << pad_to_width(display_text(j.job_id), 16) << " type " << j.type
            << ", state " << j.int_6_9 << (j.int_6_9 == 17 ? " (done)" : "") << ", " << j.int_6_10 << ": "
            << display_text(j.text_6_3) << '\n';
        out << "      texts: " << display_text(j.text_6_5) << ", " << display_text(j.text_6_6) << ", "
            << display_text(j.text_10_7) << "; counters " << j.uint_16_5 << ", " << j.uint_16_6 << '\n';
        std::string times;
        for (const ZilDateTime* t : {&j.time_10_10, &j.time_16_4, &j.time_16_7}) {
            const std::string text = date_time_text(*t);
            // The three times are told apart by position alone, so an empty one leaves a "-"
            // instead of vanishing.
            times += (times.empty() ? "" : ", ") + (text.empty() ? std::string("-") : text);
        }
        out << "      times: " << times << '\n';
    }
    // Comes after the rows, so a list that broke off is printed as far as it was read and the
    // command still fails.
    if (jobs.status != ZIL_OK) {
        err << "zil: " << failure_message(what, jobs.status) << '\n';
        return kExitFailure;
    }
    return kExitOk;
}

// ---------------------------------------------------------------- cancel

int run_cancel(const ToolOptions& o, const Target& target, std::ostream& out, std::ostream& err) {
    const std::string& address = o.operands[0];
    std::string job_id;
    // The identifier is checked before the handle is made, so a typing mistake is a usage error
    // that involves no printer. A zero byte is refused because the identifier is passed on as a C
    // string, which it would cut short.
    if (!parse_display_text(o.operands[1], &job_id) || job_id.empty())
        return usage_failure(err, "the job identifier is malformed: use \\xHH for one byte (not 00) and \\\\ for a "
                                  "backslash");
    // The limit applies to the decoded bytes and not to the typed characters: \x41 takes four
    // characters but counts as one byte.
    if (job_id.size() > 255) return usage_failure(err, "the job identifier must be at most 255 bytes");

    LibraryHandle handle;
    if (int rc = prepare(handle, o, &target, out, err); rc != kExitOk) return rc;
    // Built from the decoded bytes, so the messages name the identifier that was really sent,
    // whichever way it was typed.
    const std::string shown = display_text(job_id.c_str(), job_id.size() + 1);
    const std::int32_t status = ZilCancelJob(handle.get(), job_id.c_str());
    if (status != ZIL_OK) return fail(o, out, err, "cannot cancel the job " + shown, status);
    if (o.json) {
        write_json(out, Json{{"command", "cancel"},
                             {"address", shown_operand(address)},
                             {"job_id", shown},
                             {"cancelled", true}});
    } else {
        out << "Cancel request for job " << shown << " accepted by " << address << ".\n";
    }
    return kExitOk;
}

// ---------------------------------------------------------------- charset

int run_charset(const ToolOptions& o, const Target& target, std::ostream& out, std::ostream& err) {
    const std::string& address = o.operands[0];
    LibraryHandle handle;
    if (int rc = prepare(handle, o, &target, out, err); rc != kExitOk) return rc;
    struct Source {
        std::uint32_t which;
        const char* label;
        const char* key;
        std::int32_t status;
        std::int32_t charset;
    };
    Source sources[] = {{ZIL_CHARSET_PRINTER, "Printer MIB texts", "printer", 0, 0},
                        {ZIL_CHARSET_JOBS, "Job texts", "jobs", 0, 0}};
    bool failed = false;
    // Loops by reference, since the status and value stored here are what the output below reads.
    // The two sources are independent: one failing does not keep the other from being asked.
    for (Source& s : sources) {
        s.status = ZilGetCharSet(handle.get(), s.which, &s.charset);
        if (s.status != ZIL_OK) {
            failed = true;
            err << "zil: " << failure_message(std::string("cannot read the character set of the ") + s.key + " texts", s.status)
                << '\n';
        }
    }
    if (o.json) {
        Json document{{"command", "charset"}, {"address", shown_operand(address)}};
        for (const Source& s : sources) {
            const std::string what = std::string("cannot read the character set of the ") + s.key + " texts";
            // Each key holds either an error object or the number with its name, so a reader can
            // tell them apart by the error member.
            document[s.key] = s.status != ZIL_OK ? Json{{"error", error_json(what, s.status)}}
                                                 : Json{{"mib_enum", s.charset}, {"name", charset_word(s.charset)}};
        }
        write_json(out, document);
    } else {
        for (const Source& s : sources) {
            // The colon is joined to the label before padding, so that it sits next to the word.
            // "Printer MIB texts:" has 18 characters, which leaves one space in a width of 19.
            out << std::left << std::setw(19) << (std::string(s.label) + ":") << std::right;
            if (s.status != ZIL_OK) {
                out << "not readable (error " << s.status << ")\n";
                continue;
            }
            out << s.charset;
            // A number without a known name is printed alone, without empty brackets.
            if (*charset_word(s.charset) != '\0') out << " (" << charset_word(s.charset) << ')';
            out << '\n';
        }
    }
    return failed ? kExitFailure : kExitOk;
}

}  // namespace

int run_device_command(const ToolOptions& options, std::ostream& out, std::ostream& err) {
    // The commands that need no Target are settled first, so the operand handling below applies to
    // discover, status, jobs, cancel and charset.
    if (options.command == Command::None || options.command == Command::Help)
        return usage_failure(err, "no command given; see 'zil --help'");
    if (options.command == Command::Poll) return run_poll(options, out, err);
    // The result is a plugin state from 0 to 3 and must be returned unchanged, as it is not one of
    // the kExit codes. No err is passed, because a monitoring system reads the answer from out.
    if (options.command == Command::Check) return run_check(options, out);
    if (options.command == Command::Serve) {
        ServeOptions serve;
        serve.listen = options.listen;
        serve.config_path = options.config_path;
        serve.web_config_path = options.web_config_path;
        serve.workers = options.workers;
        return run_serve(serve, err);
    }
    Target target;
    // Set before the operand is looked at, because a discovery without an operand keeps this
    // value.
    target.destination.protocol = options.protocol;
    if (!options.operands.empty()) {
        std::string sentence;
        const int rc = choose_destination(options.operands[0], options.protocol, options.protocol_given,
                                          &target.destination, &sentence);
        // A wrongly written operand is a usage error without JSON; any other failure, such as a
        // name that does not resolve, is reported as a failure of the command.
        if (rc == kExitUsage) return usage_failure(err, sentence);
        if (rc != kExitOk) return tool_failure(options, out, err, sentence);
        // Set only after the destination was chosen; run_discover takes a null operand as the sign
        // to use the default destination.
        target.operand = &options.operands[0];
    } else if (options.protocol == kProtocolIpx) {
        return usage_failure(err, "IPX discovery needs an address: give the IPX network and node (8 hexadecimal "
                                  "digits, ':', 12 hexadecimal digits)");
    }
    // Without it the library could only say that no socket could be made.
    if (target.destination.protocol == kProtocolIpx && ZilTransportAvailable(ZIL_PROTOCOL_IPX) == 0)
        return tool_failure(options, out, err, "IPX is not available on this system");

    switch (options.command) {
    case Command::Discover: return run_discover(options, target, out, err);
    case Command::Status: return run_status(options, target, out, err);
    case Command::Jobs: return run_jobs(options, target, out, err);
    case Command::Cancel: return run_cancel(options, target, out, err);
    case Command::Charset: return run_charset(options, target, out, err);
    // These were dealt with above. Naming them instead of using a default lets a compiler warn
    // when a new Command is missing from the switch.
    case Command::None:
    case Command::Help:
    case Command::Poll:
    case Command::Serve:
    case Command::Check: break;
    }
    return usage_failure(err, "no command given; see 'zil --help'");
}

}  // namespace zil_tool
