#include "check_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "error_text.h"
#include "exit_codes.h"
#include "open_printer.h"
#include "printer_address.h"
#include "printer_words.h"
#include "text_form.h"
#include "zil.h"

namespace zil_tool {

namespace {

constexpr std::int32_t kSeverityCritical = 3;          // prtAlertSeverityLevel critical
constexpr std::int32_t kSeverityWarning = 4;           // warning
constexpr std::int32_t kSeverityWarningCleared = 5;    // warningBinaryChangeEvent
constexpr const char* kStateWords[] = {"OK", "WARNING", "CRITICAL", "UNKNOWN"};
constexpr const char* kLevelWords[] = {"ok", "warning", "critical"};

// A level in percent to one decimal, the figure shown and compared; -1 for
// the Printer MIB's special values (-1 no restriction, -2 unknown, -3 some
// remaining), which say nothing of how full it is.
double percent_of(std::int32_t level, std::int32_t max_capacity) {
    if (level < 0 || max_capacity <= 0) return -1;
    return std::round(level * 1000.0 / max_capacity) / 10;
}

std::string percent_text(double percent) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", percent);
    std::string s = text;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.erase(s.size() - 2);
    return s;
}

std::string special_level_text(std::int32_t level) {
    if (level == -3) return "some remaining";
    if (level == -2) return "level unknown";
    return "level not reported";
}

// A printer's text in the status line: '|' would start the performance data.
std::string line_text(std::string text) {
    std::replace(text.begin(), text.end(), '|', '/');
    return text;
}

// Labels are quoted; a quote or '=' inside would end them early. Each label
// is made unique, since two supplies may share a description.
std::string perf_label(std::string text, std::set<std::string>* used) {
    for (char& c : text) {
        if (c == '\'' || c == '=' || c == '|') c = '_';
    }
    std::string label = text;
    for (int n = 2; !used->insert(label).second; ++n) label = text + " " + std::to_string(n);
    return label;
}

struct Problem {
    int state;
    std::string phrase;
};

// A supply or tray level against its ranges: its problem, if any, and its
// performance data.
void judge_level(const std::string& name, std::int32_t level, std::int32_t max_capacity,
                 const ThresholdRange& warning, const ThresholdRange& critical, std::set<std::string>* labels,
                 std::vector<Problem>* problems, std::string* perfdata) {
    const double percent = percent_of(level, max_capacity);
    if (percent >= 0) {
        int state = kPluginOk;
        if (range_alerts(critical, percent)) state = kPluginCritical;
        else if (range_alerts(warning, percent)) state = kPluginWarning;
        if (state != kPluginOk)
            problems->push_back({state, line_text(name) + " " + percent_text(percent) + "% (" + kLevelWords[state] + ")"});
    }
    if (!perfdata->empty()) *perfdata += ' ';
    *perfdata += "'" + perf_label(name, labels) + "'=" + (percent >= 0 ? percent_text(percent) + "%" : "U") + ";" +
                 warning.text + ";" + critical.text + ";0;100";
}

int answer(std::ostream& out, int state, const std::string& text) {
    out << "ZIL " << kStateWords[state] << " - " << text << '\n';
    return state;
}

ThresholdRange range_of(const std::string& text) {
    ThresholdRange range;
    std::string ignored;
    if (!text.empty()) parse_threshold_range(text, &range, &ignored);  // checked when the options were read
    return range;
}

}  // namespace

CheckAnswer evaluate_check(const StatusReport& r, const CheckThresholds& t) {
    std::vector<Problem> problems;
    for (const ZilAlertInfo& a : r.alerts.records) {
        int state = kPluginOk;
        if (a.severity == kSeverityCritical) state = kPluginCritical;
        else if (a.severity == kSeverityWarning || a.severity == kSeverityWarningCleared) state = kPluginWarning;
        if (state == kPluginOk) continue;
        std::string what = display_text(a.description);
        if (what.empty()) what = word_or_number(alert_code_word(a.code), a.code);
        problems.push_back({state, std::string(kLevelWords[state]) + " alert: " + line_text(what)});
    }
    CheckAnswer result;
    std::set<std::string> labels;
    std::string supplies;
    for (std::size_t i = 0; i < r.toners.records.size(); ++i) {
        const ZilTonerInfo& s = r.toners.records[i];
        std::string name = display_text(s.description);
        if (name.empty()) name = "supply " + std::to_string(i + 1);
        judge_level(name, s.level, s.max_capacity, t.supply_warning, t.supply_critical, &labels, &problems,
                    &result.perfdata);
        const double percent = percent_of(s.level, s.max_capacity);
        supplies += (supplies.empty() ? " " : ", ") + line_text(name) + " " +
                    (percent >= 0 ? percent_text(percent) + "%" : special_level_text(s.level));
    }
    for (std::size_t i = 0; i < r.inputs.records.size(); ++i) {
        const ZilInputTrayInfo& tray = r.inputs.records[i];
        std::string name = display_text(tray.name);
        if (name.empty()) name = "input tray " + std::to_string(i + 1);
        // Empty is the printer's own word, level 0; a percentage that rounds
        // to 0 still has sheets left.
        if (tray.current_level == 0 && t.empty_tray != kPluginOk)
            problems.push_back({t.empty_tray, line_text(name) + " empty (" + kLevelWords[t.empty_tray] + ")"});
        judge_level(name, tray.current_level, tray.max_capacity, t.tray_warning, t.tray_critical, &labels,
                    &problems, &result.perfdata);
    }
    // The worst first; in table order within a state.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const Problem& a, const Problem& b) { return a.state > b.state; });
    if (problems.empty()) {
        const std::size_t trays = r.inputs.records.size();
        result.line = "ZIL OK - printer " +
                      word_or_number(printer_status_word(r.printer.printer_status), r.printer.printer_status) +
                      ", " + (supplies.empty() ? std::string("no supplies") : "supplies" + supplies) + ", " +
                      std::to_string(trays) + (trays == 1 ? " input tray" : " input trays");
        return result;
    }
    result.state = problems.front().state;
    result.line = std::string("ZIL ") + kStateWords[result.state] + " - ";
    for (std::size_t i = 0; i < problems.size(); ++i) result.line += (i ? "; " : "") + problems[i].phrase;
    return result;
}

int run_check(const ToolOptions& o, std::ostream& out) {
    const std::string& operand = o.operands[0];
    Destination destination;
    std::string sentence;
    const int rc = choose_destination(operand, o.protocol, o.protocol_given, &destination, &sentence);
    if (rc == kExitUsage) return answer(out, kPluginUnknown, sentence + ".");
    // A name that does not resolve is, like silence, the network's answer.
    if (rc != kExitOk) return answer(out, kPluginCritical, sentence + ".");
    if (destination.protocol == kProtocolIpx && ZilTransportAvailable(ZIL_PROTOCOL_IPX) == 0)
        return answer(out, kPluginUnknown, "IPX is not available on this system.");

    LibraryHandle handle;
    std::string what;
    const std::string shown =
        operand == destination.address ? operand : operand + " (" + destination.address + ")";
    const std::int32_t status = open_printer(handle, o, &destination, shown, &what);
    if (status != ZIL_OK) {
        // A printer that does not answer is CRITICAL, as the plugins' guidelines
        // want for time-outs; a model the library does not support (or a
        // library that does not start) leaves the state unknown.
        const bool opening = what.rfind("cannot open", 0) == 0;
        const int state = opening && status != ZIL_E_INVALID_ARG ? kPluginCritical : kPluginUnknown;
        return answer(out, state, failure_message(what, status));
    }
    const StatusReport report = read_status(handle.get(), [](StatusPart part) {
        const bool needed = part == StatusPart::Printer || part == StatusPart::InputTrays ||
                            part == StatusPart::Toners || part == StatusPart::Alerts;
        return needed ? std::int32_t{ZIL_OK} : std::int32_t{ZIL_E_NOT_SUPPORTED};
    });
    const std::pair<const char*, std::int32_t> parts[] = {
        {"cannot read the printer status", report.printer_status},
        {"cannot read the input trays", report.inputs.status},
        {"cannot read the toner levels", report.toners.status},
        {"cannot read the alerts", report.alerts.status},
    };
    for (const auto& [text, code] : parts) {
        if (code != ZIL_OK) return answer(out, kPluginCritical, failure_message(text, code));
    }
    CheckThresholds thresholds;
    thresholds.supply_warning = range_of(o.supply_warning);
    thresholds.supply_critical = range_of(o.supply_critical);
    thresholds.tray_warning = range_of(o.tray_warning);
    thresholds.tray_critical = range_of(o.tray_critical);
    thresholds.empty_tray = o.empty_tray;
    const CheckAnswer a = evaluate_check(report, thresholds);
    out << a.line << (a.perfdata.empty() ? "" : " | " + a.perfdata) << '\n';
    return a.state;
}

}  // namespace zil_tool
