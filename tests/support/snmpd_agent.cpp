#include "support/snmpd_agent.h"

#include <chrono>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <thread>

#include "support/snmp_probe.h"

namespace zil_test {

namespace {
std::string probe_address(const std::string& listen, bool v6) {
    if (v6) return listen == "::" ? "::1" : listen;
    return listen == "0.0.0.0" ? "127.0.0.1" : listen;
}
}  // namespace

SnmpdAgent::SnmpdAgent(const Options& options) : options_(options) {
    if (!dir_.ok()) {
        error_ = "cannot make a temporary directory";
        return;
    }
    log_path_ = dir_.file("snmpd.log");
    std::error_code ec;
    std::filesystem::create_directory(dir_.file("persist"), ec);
    set_mode(dir_.file("persist"), 0700);
    // A port picked free can be taken before snmpd binds it: try a new one.
    const int attempts = options_.port == 0 ? 3 : 1;
    std::string why;
    for (int i = 0; i < attempts && !ok_; ++i) ok_ = start_once(&why);
    if (!ok_) error_ = "snmpd did not start: " + why + "\n--- log:\n" + read_file_tail(log_path_);
}

SnmpdAgent::~SnmpdAgent() { process_.stop(); }

std::string SnmpdAgent::peer() const {
    return "udp:" + probe_address(options_.address, false) + ":" + std::to_string(port_);
}

std::string SnmpdAgent::peer6() const {
    return "udp6:[" + probe_address(options_.ipv6_address, true) + "]:" + std::to_string(port_);
}

std::string SnmpdAgent::config_text() const {
    std::ostringstream c;
    std::string endpoints;
    if (options_.ipv4) endpoints = "udp:" + options_.address + ":" + std::to_string(port_);
    if (options_.ipv6) {
        if (!endpoints.empty()) endpoints += ",";
        endpoints += "udp6:[" + options_.ipv6_address + "]:" + std::to_string(port_);
    }
    c << "agentaddress " << endpoints << "\n";
    if (!options_.read_community.empty()) {
        c << "rocommunity " << options_.read_community << " default\n";
        c << "rocommunity6 " << options_.read_community << " default\n";
    }
    if (!options_.write_community.empty()) {
        c << "rwcommunity " << options_.write_community << " default\n";
        c << "rwcommunity6 " << options_.write_community << " default\n";
    }
    if (!options_.sys_object_id.empty()) c << "sysobjectid " << options_.sys_object_id << "\n";
    if (!options_.sys_name.empty()) c << "sysname " << options_.sys_name << "\n";
    c << "sysdescr Lumaset X5120 test agent\n";
    c << "sysservices 72\n";
    for (const auto& line : options_.extra_config) c << line << "\n";
    return c.str();
}

bool SnmpdAgent::start_once(std::string* why) {
    port_ = options_.port;
    if (port_ == 0) {
        const std::string bind_address = options_.ipv4 ? probe_address(options_.address, false)
                                                       : probe_address(options_.ipv6_address, true);
        port_ = pick_free_udp_port(bind_address, options_.ipv4 && options_.ipv6, options_.netns);
        if (port_ == 0) {
            *why = "no free UDP port";
            return false;
        }
    }
    const std::string conf = dir_.file("snmpd.conf");
    if (!write_file(conf, config_text())) {
        *why = "cannot write " + conf;
        return false;
    }
    std::vector<std::string> argv = {"snmpd", "-f", "-Lf", log_path_, "-C", "-c", conf, "-r",
                                     "-p", dir_.file("snmpd.pid")};
    std::vector<std::string> env = {"SNMP_PERSISTENT_DIR=" + dir_.file("persist"), "MIBS=",
                                    "SNMPCONFPATH=" + dir_.path()};
    if (!process_.start(argv, log_path_, options_.netns, env)) {
        *why = process_.error();
        return false;
    }
    const bool v4 = options_.ipv4;
    const std::string probe = v4 ? probe_address(options_.address, false)
                                 : probe_address(options_.ipv6_address, true);
    const std::string community =
        options_.read_community.empty() ? options_.write_community : options_.read_community;
    // Probe in slices so that an snmpd that exits (port taken) is seen early.
    const int slice = 500;
    for (int waited = 0; waited < options_.start_timeout_ms; waited += slice) {
        if (!process_.running()) {
            *why = "snmpd exited";
            return false;
        }
        if (community.empty()) {
            // Nothing to probe with (SNMPv3-only set-ups): alive is enough.
            if (waited >= 1000) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(slice));
            continue;
        }
        if (snmp_probe(probe, port_, community, slice, options_.netns)) return true;
    }
    *why = "no answer within " + std::to_string(options_.start_timeout_ms) + " ms";
    process_.stop();
    return false;
}

}  // namespace zil_test
