// `zil check`: one printer read as a monitoring plugin (Nagios, Icinga,
// Centreon, ...) reads it: a status line, performance data, exit 0 to 3.
#pragma once

#include <ostream>
#include <string>

#include "check_range.h"
#include "status_read.h"
#include "tool_options.h"

namespace zil_tool {

struct CheckThresholds {
    ThresholdRange supply_warning;
    ThresholdRange supply_critical;
    ThresholdRange tray_warning;
    ThresholdRange tray_critical;
    int empty_tray = 1;  // PluginState of an input tray with nothing left
};

struct CheckAnswer {
    int state = 0;         // PluginState
    std::string line;      // "ZIL OK - ...", without the performance data
    std::string perfdata;  // "'label'=value%;warn;crit;0;100 ..."
};

// The answer for a printer whose input trays, supplies and alerts were read.
CheckAnswer evaluate_check(const StatusReport& report, const CheckThresholds& thresholds);

// Reads the printer of options.operands[0] and writes the plugin's output to
// `out`. Returns the plugin state as exit code.
int run_check(const ToolOptions& options, std::ostream& out);

}  // namespace zil_tool
