/*
 * Launches the Python agent as a child process and exchanges data with it through files in a
 * temporary directory. The script reports in a status file of key=value lines, which counters()
 * parses afresh on each call and counter() and sizes() interpret; set_control() sends text the
 * other way. The constructor blocks until a port shows up in the status file, the child exits or
 * the time runs out.
 */
#include "support/scripted_agent.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <thread>

namespace zil_test {

ScriptedAgent::ScriptedAgent(const Options& options) : options_(options) {
    if (!dir_.ok()) {
        error_ = "cannot make a temporary directory";
        return;
    }
    status_path_ = dir_.file("status");
    std::vector<std::string> argv = {
        "/usr/bin/python3", support_path("scripted_agent.py"),
        "--behaviour", options_.behaviour,
        "--max-bindings", std::to_string(options_.max_bindings),
        "--error-status", std::to_string(options_.error_status),
        "--delay-ms", std::to_string(options_.delay_ms),
        "--address", options_.address,
        "--port", std::to_string(options_.port),
        "--status-file", status_path_,
        "--control-file", dir_.file("control"),
        "--parent", std::to_string(agent_parent_pid())};
    if (options_.strict) argv.push_back("--strict");
    if (options_.system_only) argv.push_back("--system-only");
    if (!process_.start(argv, dir_.file("agent.log"), options_.netns)) {
        error_ = process_.error();
        return;
    }
    // The first status file appears once the socket is bound.
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.start_timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        // counter() returns -1 while the entry is absent, so only a port above 0 ends the wait;
        // with port 0 requested this is how the bound one becomes known.
        long port = counter("port");
        if (port > 0) {
            port_ = static_cast<std::uint16_t>(port);
            ok_ = true;
            return;
        }
        // A child that has exited will never report a port, so the rest of the timeout is not
        // spent.
        if (!process_.running()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error_ = "scripted agent did not start:\n" + read_file_tail(dir_.file("agent.log"));
    process_.stop();
}

ScriptedAgent::~ScriptedAgent() { process_.stop(); }

void ScriptedAgent::stop() { process_.stop(); }

bool ScriptedAgent::set_control(const std::string& text) {
    // Written beside and renamed over the old one, so the script never reads
    // half a file (std::rename would not replace a file on Windows).
    const std::string next = dir_.file("control.next");
    std::error_code error;
    if (!write_file(next, text)) return false;
    std::filesystem::rename(next, dir_.file("control"), error);
    return !error;
}

std::map<std::string, std::string> ScriptedAgent::counters() const {
    std::map<std::string, std::string> out;
    std::istringstream in(read_file(status_path_));
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first '=', so a value may hold more of them; lines without one are
        // ignored.
        auto eq = line.find('=');
        if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

long ScriptedAgent::counter(const std::string& name) const {
    auto all = counters();
    auto it = all.find(name);
    if (it == all.end() || it->second.empty()) return -1;
    return std::strtol(it->second.c_str(), nullptr, 10);
}

std::vector<int> ScriptedAgent::sizes() const {
    std::vector<int> out;
    // A missing entry reads as an empty string and gives an empty list; "10,5,3" gives 10, 5 and
    // 3.
    std::istringstream in(counters()["sizes"]);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty()) out.push_back(std::atoi(item.c_str()));
    return out;
}

}  // namespace zil_test
