/*
 * Launches an exporter and a Prometheus server in a network namespace and queries the server with
 * curl run in that same namespace. RunningExporter::start() blocks until the log shows the ready
 * text, while RunningPrometheus::start() returns once the process is launched, so its callers must
 * wait for the API themselves. That start() also stores the namespace and port that get() and
 * query() depend on, so it has to come first.
 */
#include "support/exporter_process.h"

#include "support/temp_dir.h"
#include "support/wait.h"

namespace zil_test {

namespace {

// Searched for in the whole log, to which ChildProcess appends, so log_path should name a file
// without output from an earlier run.
constexpr char kReady[] = "listening on";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// curl in the namespace: the body on exit 0 (-f makes a status >= 400 fail).
std::string curl(const std::string& netns, std::vector<std::string> args) {
    // curl gives up after 10 seconds, before the 15000 ms limit of run_command() would kill it.
    std::vector<std::string> argv = {"curl", "-sS", "-f", "--max-time", "10"};
    argv.insert(argv.end(), args.begin(), args.end());
    const CommandResult r = run_command(argv, 15000, netns);
    return r.exit_code == 0 ? r.output : std::string();
}

}  // namespace

bool RunningExporter::start(const std::string& tool, const std::string& netns, const std::vector<std::string>& args,
                            std::string* error, int limit_ms) {
    std::vector<std::string> argv = {tool, "serve"};
    argv.insert(argv.end(), args.begin(), args.end());
    if (!process.start(argv, log_path, netns)) {
        *error = process.error();
        return false;
    }
    // Stops early when the exporter exits, whose log then says why.
    if (wait_for([&] { return contains(log(), kReady) || !process.running(); }, limit_ms, 50) &&
        contains(log(), kReady))
        return true;
    *error = "the exporter did not start: " + log();
    return false;
}

std::string RunningExporter::log() const { return read_file(log_path); }

bool RunningPrometheus::start(const std::string& netns, const std::string& dir, const std::string& config, int port,
                              std::string* error) {
    netns_ = netns;
    port_ = port;
    log_path_ = dir + "/prometheus.log";
    const std::string config_path = dir + "/prometheus.yml";
    if (!write_file(config_path, config)) {
        *error = "cannot write " + config_path;
        return false;
    }
    // A new directory for each start keeps samples of an earlier run out of the results.
    const std::string storage = make_unique_dir(dir, "tsdb-");
    if (storage.empty()) {
        *error = "cannot make a TSDB directory in " + dir;
        return false;
    }
    if (!process_.start({"prometheus", "--config.file=" + config_path, "--storage.tsdb.path=" + storage,
                         "--web.listen-address=127.0.0.1:" + std::to_string(port)},
                        log_path_, netns)) {
        *error = process_.error();
        return false;
    }
    return true;
}

std::string RunningPrometheus::get(const std::string& path) const {
    return curl(netns_, {"http://127.0.0.1:" + std::to_string(port_) + path});
}

// -G moves the encoded data into the URL's query string. In "a+b" the plus is sent as %2B;
// unencoded, it would be read as a space.
std::string RunningPrometheus::query(const std::string& expr) const {
    return curl(netns_, {"-G", "http://127.0.0.1:" + std::to_string(port_) + "/api/v1/query", "--data-urlencode",
                         "query=" + expr});
}

std::string RunningPrometheus::log_tail() const { return read_file_tail(log_path_); }

}  // namespace zil_test
