// Threshold ranges of the monitoring-plugins conventions, as check commands
// take them after -w and -c.
#pragma once

#include <string>

namespace zil_tool {

// "N" alerts outside 0..N, "N:" below N, "~:N" above N, "N:M" outside N..M,
// and a leading '@' alerts inside the range instead (ends included).
struct ThresholdRange {
    bool given = false;  // false: never alerts
    double start = 0;
    double end = 0;
    bool start_unbounded = false;  // "~"
    bool end_unbounded = false;    // nothing after ':'
    bool inside = false;           // '@'
    std::string text;              // as given, for the performance data
};

// Reads `text` into `out`; false with a sentence for anything else.
bool parse_threshold_range(const std::string& text, ThresholdRange* out, std::string* sentence);

// Whether `value` raises the alert of `range`.
bool range_alerts(const ThresholdRange& range, double value);

}  // namespace zil_tool
