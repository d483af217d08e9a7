/*
 * Runs an snmpd whose configuration is generated for each instance. Construction prepares a
 * private persistent directory and calls the inherited start(). The command() override writes
 * config_text() to snmpd.conf and supplies the arguments and environment that point snmpd at that
 * directory. Both the endpoints and the file depend on port_, so it must be settled before
 * command() runs.
 */
#include "support/snmpd_agent.h"

#include <filesystem>
#include <sstream>
#include <system_error>

namespace zil_test {

namespace {

AgentProcess::Listen listen_of(const SnmpdAgent::Options& o) {
    return {o.address, o.ipv4, o.ipv6, o.ipv6_address, o.netns, o.port, o.start_timeout_ms};
}

}  // namespace

SnmpdAgent::SnmpdAgent(const Options& options)
    : AgentProcess("snmpd", "zil-snmpd-", "snmpd.log", listen_of(options)), options_(options) {
    if (!dir_.ok()) return;
    std::error_code ec;
    std::filesystem::create_directory(dir_.file("persist"), ec);
    set_mode(dir_.file("persist"), 0700);
    // Started from this body, not the base constructor, because the command() override is
    // reachable only once the base is built. The write community stands in when reading has none.
    start(options_.read_community.empty() ? options_.write_community : options_.read_community);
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
        // rocommunity covers IPv4 requests only; IPv6 needs the matching rocommunity6 line.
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

bool SnmpdAgent::command(std::vector<std::string>* argv, std::vector<std::string>* env, std::string* why) {
    const std::string conf = dir_.file("snmpd.conf");
    if (!write_file(conf, config_text())) {
        *why = "cannot write " + conf;
        return false;
    }
    *argv = {"snmpd", "-f", "-Lf", log_path_, "-C", "-c", conf, "-r", "-p", dir_.file("snmpd.pid")};
    *env = {"SNMP_PERSISTENT_DIR=" + dir_.file("persist"), "MIBS=", "SNMPCONFPATH=" + dir_.path()};
    return true;
}

}  // namespace zil_test
