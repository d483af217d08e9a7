#pragma once
// `zil serve` and a real Prometheus as processes in a test's namespace, for
// the tests that scrape the exporter the way a monitoring host does.

#include <string>
#include <vector>

#include "support/child_process.h"

namespace zil_test {

// A `zil serve` whose output goes to `log_path`, ready once it logs
// "listening on"; stopped by ChildProcess's destructor.
struct RunningExporter {
    ChildProcess process;
    std::string log_path;

    // Starts `tool serve <args>` in `netns` and waits up to `limit_ms` for the
    // ready line. False with `error` set (the log, when it started at all).
    bool start(const std::string& tool, const std::string& netns, const std::vector<std::string>& args,
               std::string* error, int limit_ms = 15000);
    std::string log() const;
};

// A Prometheus in `netns` with its files in a test's directory: the
// configuration in <dir>/prometheus.yml, a fresh TSDB below <dir>, its output
// in <dir>/prometheus.log, its API on 127.0.0.1:<port> of the namespace.
class RunningPrometheus {
public:
    bool start(const std::string& netns, const std::string& dir, const std::string& config, int port,
               std::string* error);
    bool running() { return process_.running(); }
    void stop() { process_.stop(); }

    // The body of a GET of `path` from the API, asked from inside the
    // namespace; empty on any failure or a status other than 200.
    std::string get(const std::string& path) const;
    // The body of /api/v1/query for the PromQL `expr`, as get().
    std::string query(const std::string& expr) const;
    // The end of Prometheus's own output, for failure messages.
    std::string log_tail() const;

private:
    ChildProcess process_;
    std::string netns_;
    std::string log_path_;
    int port_ = 0;
};

}  // namespace zil_test
