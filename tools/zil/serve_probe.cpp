/*
 * Carries out one probe against a deadline. run_probe prepares a library handle, opens the printer
 * through Opener and lets read_status ask a callback before the parts it reads; the callback
 * allows the part, reopens the printer with a shorter wait, or stops the rest. The ProbeResult
 * gathers flags, status codes and one sentence, from which probe_error_reason later picks its
 * word.
 */
#include "serve_probe.h"

#include <algorithm>

#include "error_text.h"
#include "tool_options.h"
#include "zil.h"

namespace zil_tool {

namespace {

using std::chrono::milliseconds;

// Shorter waits than this per attempt are not worth sending for.
constexpr std::int64_t kMinWaitMs = 10;

const char* part_words(StatusPart part) {
    switch (part) {
    case StatusPart::Printer: return "printer status";
    case StatusPart::InputTrays: return "input trays";
    case StatusPart::OutputTrays: return "output trays";
    case StatusPart::Toners: return "supplies";
    case StatusPart::Alerts: return "alerts";
    case StatusPart::Storage: return "storage table";
    case StatusPart::Devices: return "device table";
    case StatusPart::Options: return "options";
    }
    return "status";
}

// Negative once the deadline has passed; wait_for() then gives 0 and fits() is false after an
// opening.
std::int64_t ms_left(ProbeClock::time_point deadline) {
    return std::chrono::duration_cast<milliseconds>(deadline - ProbeClock::now()).count();
}

class Opener {
public:
    Opener(CZilHandle* h, const Destination& d, const SnmpModule& m) : h_(h), destination_(d), module_(m) {
        // SNMPv3 first discovers the engine: two exchanges per request.
        attempts_ = (static_cast<std::int64_t>(m.retries) + 1) * (m.version == ZIL_SNMP_V3 ? 2 : 1);
    }

    // The wait per attempt for a step that may use half of what is left; 0
    // when not even the shortest wait fits.
    std::int32_t wait_for(ProbeClock::time_point deadline) const {
        // With 8000 ms left, a 2000 ms timeout and retries = 1, SNMPv3 gets min(2000, 8000 / 8) =
        // 1000 ms; version 1 gets min(2000, 8000 / 4) = 2000 ms.
        const std::int64_t wait = std::min<std::int64_t>(module_.timeout_ms, ms_left(deadline) / (2 * attempts_));
        return wait < kMinWaitMs ? 0 : static_cast<std::int32_t>(wait);
    }
    // Whether the next step's worst case still fits in what is left.
    bool fits(ProbeClock::time_point deadline) const { return attempts_ * wait_ms_ <= ms_left(deadline); }

    std::int32_t open(std::int32_t wait_ms) {
        const SnmpModule& m = module_;
        const UsmRecord usm(m.version == ZIL_SNMP_V3, m.user, m.level, m.auth, m.priv, m.auth_pass, m.priv_pass,
                            m.context);
        const std::int32_t status = ZilInitDeviceEx(h_, destination_.address.c_str(), destination_.protocol,
                                                    m.version, usm.get(), wait_ms, m.retries);
        // fits() reckons with the wait of the latest opening, so it must be recorded at each one.
        // Before the first it is 0 and fits() means nothing.
        wait_ms_ = wait_ms;
        return status;
    }

private:
    CZilHandle* h_;
    const Destination& destination_;
    const SnmpModule& module_;
    std::int64_t attempts_ = 1;
    std::int32_t wait_ms_ = 0;
};

double seconds_since(ProbeClock::time_point start) {
    return std::chrono::duration<double>(ProbeClock::now() - start).count();
}

}  // namespace

// The outcome points into this result's report, so the result must outlive it and stay in place.
ProbeOutcome ProbeResult::outcome() const {
    return ProbeOutcome{opened ? &report : nullptr, seconds, probe_error_reason(*this)};
}

// The order of the tests decides. Running out of time can happen before or after the opening, so
// it is asked before `opened`. A failed reopening counts as `read`, because `opened` stays true; a
// library that did not start leaves open_status at ZIL_OK and ends as `error`.
const char* probe_error_reason(const ProbeResult& r) {
    if (probe_up(ProbeOutcome{r.opened ? &r.report : nullptr, r.seconds})) return nullptr;
    if (r.unresolved) return "resolve";
    if (r.out_of_time) return "time_budget";
    if (r.opened) return "read";
    switch (r.open_status) {
    case ZIL_E_TIMEOUT: return "timeout";
    case ZIL_E_INVALID_ARG: return "unsupported";
    case ZIL_E_SNMPV3: return "snmpv3";
    default: return "error";
    }
}

ProbeResult run_probe(const std::string& shown, const Destination& destination, const SnmpModule& module,
                      ProbeClock::time_point start, ProbeClock::time_point deadline) {
    ProbeResult result;
    LibraryHandle handle;
    std::int32_t status = handle.init();
    // An empty community is not sent, which leaves the library's default in force; SNMPv3 has no
    // community.
    if (status == ZIL_OK && module.version != ZIL_SNMP_V3 && !module.community.empty())
        status = ZilCommandString(handle.get(), "CmdSetCommunityGetOption", module.community.c_str());
    if (status != ZIL_OK) {
        result.failure = failure_message("cannot start the library", status);
        result.seconds = seconds_since(start);
        return result;
    }
    Opener opener(handle.get(), destination, module);
    const std::int32_t first_wait = opener.wait_for(deadline);
    if (first_wait == 0) {
        result.out_of_time = true;
        result.failure = "the time budget ran out before the printer at " + shown + " was asked.";
        result.seconds = seconds_since(start);
        return result;
    }
    status = opener.open(first_wait);
    if (status != ZIL_OK) {
        result.open_status = status;
        result.failure = failure_message("cannot open the printer at " + shown, status);
        result.seconds = seconds_since(start);
        return result;
    }
    result.opened = true;

    std::int32_t stopped = ZIL_OK;  // once set, every later part gets it
    StatusPart failed_part = StatusPart::Printer;
    result.report = read_status(handle.get(), [&](StatusPart part) -> std::int32_t {
        // Asked first, so that a part the probe does not export never costs a reopening.
        if (!probe_reads(part)) return ZIL_E_NOT_SUPPORTED;
        if (stopped != ZIL_OK) return stopped;
        // With version 1, retries = 1 and a wait of 2000 ms the worst case is 4000 ms. At 3500 ms
        // left it no longer fits, and the printer is reopened with 3500 / 4 = 875 ms.
        if (opener.fits(deadline)) return ZIL_OK;
        const std::int32_t wait = opener.wait_for(deadline);
        if (wait == 0) {
            result.out_of_time = true;
            stopped = ZIL_E_TIMEOUT;
        } else {
            stopped = opener.open(wait);
        }
        // Set once: after a stop, later parts return above, so this stays the part where reading
        // ended.
        if (stopped != ZIL_OK) failed_part = part;
        return stopped;
    });
    // Taken before outcome() is asked, which passes the seconds on.
    result.seconds = seconds_since(start);
    if (probe_up(result.outcome())) return result;

    // Comes before the search through the parts, whose status would only show the ZIL_E_TIMEOUT
    // set in the callback and hide that the budget was the cause.
    if (result.out_of_time) {
        result.failure = std::string("the time budget ran out before reading the ") + part_words(failed_part) +
                         " of the printer at " + shown + ".";
        return result;
    }
    // The first part that failed names the failure.
    const std::pair<StatusPart, std::int32_t> parts[] = {
        {StatusPart::Printer, result.report.printer_status}, {StatusPart::InputTrays, result.report.inputs.status},
        {StatusPart::OutputTrays, result.report.outputs.status}, {StatusPart::Toners, result.report.toners.status},
        {StatusPart::Alerts, result.report.alerts.status}, {StatusPart::Devices, result.report.devices.status}};
    for (const auto& [part, code] : parts) {
        if (code == ZIL_OK) continue;
        result.failure =
            failure_message(std::string("cannot read the ") + part_words(part) + " of the printer at " + shown, code);
        break;
    }
    return result;
}

}  // namespace zil_tool
