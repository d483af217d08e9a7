// The Prometheus text exposition format: one printer's status as the page of
// `zil serve`'s /probe, and the writer both of its pages use.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "status_read.h"
#include "version_text.h"

namespace zil_tool {

// A label value as the format wants it: backslash, double quote and newline
// escaped. `value` must already be valid UTF-8.
std::string escape_label_value(const std::string& value);

// Writes metric families. A family's HELP and TYPE lines are written with its
// first sample, so families without samples leave no trace.
class ExpositionWriter {
public:
    using Labels = std::initializer_list<std::pair<const char*, std::string>>;

    // Starts a family; `type` is "gauge", "counter" or "histogram".
    void family(const char* name, const char* type, const char* help);
    // A sample of the current family; `suffix` extends its name ("_bucket").
    void sample(Labels labels, double value, const char* suffix = "");
    // Family header and one unlabelled sample.
    void single(const char* name, const char* type, const char* help, double value);

    const std::string& text() const { return text_; }

private:
    std::string text_;
    std::string name_, type_, help_;
    bool header_written_ = true;
};

// The text form of a sample value: integers without a fraction, others in
// the shortest form that reads back the same; +Inf for infinity.
std::string sample_value(double value);

// What one probe found. `report` is null when the printer was not opened.
struct ProbeOutcome {
    const StatusReport* report = nullptr;
    double seconds = 0;
    // Why the probe is not up, one stable word (see probe_error_reason); null
    // when it is up.
    const char* error_reason = nullptr;
};

// The parts a probe reads; the others are left out of the read.
bool probe_reads(StatusPart part);

// Whether the printer answered every part a probe needs (and so was opened,
// which only a supported model is). The identity parts (storage, options)
// are read too, but a printer that fails them is still up: their series are
// left out.
bool probe_up(const ProbeOutcome& outcome);

// The /probe page: zil_up, zil_probe_duration_seconds, zil_probe_error_info
// when not up and, for each part read without failure, its series.
std::string probe_page(const ProbeOutcome& outcome);

// zil_build_info{version=,netsnmp=,openssl=} 1, for /metrics.
std::string build_info_text(const BuildVersions& versions);

}  // namespace zil_tool
