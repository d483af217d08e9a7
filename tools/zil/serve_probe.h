// One probe of `zil serve`: open the printer and read what /probe exports,
// within a time budget.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "exposition.h"
#include "printer_address.h"
#include "serve_config.h"
#include "status_read.h"

namespace zil_tool {

using ProbeClock = std::chrono::steady_clock;

struct ProbeResult {
    bool opened = false;
    bool out_of_time = false;  // the budget ran out before every part was read
    bool unresolved = false;   // the host name gave no address
    std::int32_t open_status = ZIL_OK;  // of the opening that failed, when !opened
    StatusReport report;
    double seconds = 0;
    std::string failure;       // a sentence when the probe is not up; never holds a secret

    ProbeOutcome outcome() const;
};

// One word for why a probe is not up, for zil_probe_error_info: resolve (the
// host name), timeout (no answer), unsupported (another model), snmpv3 (the
// SNMPv3 user was refused), time_budget, read (a read after the opening
// failed) or error; null when it is up.
const char* probe_error_reason(const ProbeResult& result);

// The library fixes the wait of each attempt when a printer is opened, so the
// budget is shared out at that point: the opening, and each part read after
// it, may use at most half of what remains of the budget (and at most the
// module's timeout per attempt). Before a part whose worst case no longer
// fits in what remains, the printer is opened again with a shorter wait; when
// even the shortest wait does not fit, the remaining parts are not read. A
// table walk is several exchanges at the wait of its part, so a slow printer
// that keeps answering can still run over: the server answers at the
// deadline all the same.
ProbeResult run_probe(const std::string& shown, const Destination& destination, const SnmpModule& module,
                      ProbeClock::time_point start, ProbeClock::time_point deadline);

}  // namespace zil_tool
