#include "support/snmpsim_agent.h"

#include <filesystem>
#include <system_error>

#include "support/snmp_probe.h"

namespace zil_test {

namespace {
std::string probe_address(const std::string& listen, bool v6) {
    if (v6) return listen == "::" ? "::1" : listen;
    return listen == "0.0.0.0" ? "127.0.0.1" : listen;
}
}  // namespace

std::vector<std::pair<std::string, std::string>> SnmpsimAgent::default_data() {
    std::vector<std::pair<std::string, std::string>> data;
    for (const char* name : {"printer", "printer-sub", "other-model", "printer-empty"})
        data.emplace_back(name, fixture_path(std::string(name) + ".snmprec"));
    data.emplace_back("public", fixture_path("printer.snmprec"));
    data.emplace_back("private", fixture_path("printer.snmprec"));
    return data;
}

SnmpsimAgent::SnmpsimAgent(const Options& options) : options_(options) {
    if (options_.data.empty()) options_.data = default_data();
    std::string why;
    if (!dir_.ok()) {
        error_ = "cannot make a temporary directory";
        return;
    }
    log_path_ = dir_.file("snmpsim.log");
    if (!prepare_data(&why)) {
        error_ = why;
        return;
    }
    const int attempts = options_.port == 0 ? 3 : 1;
    for (int i = 0; i < attempts && !ok_; ++i) ok_ = start_once(&why);
    if (!ok_) error_ = "snmpsimd did not start: " + why + "\n--- log:\n" + read_file_tail(log_path_);
}

SnmpsimAgent::~SnmpsimAgent() { process_.stop(); }

std::string SnmpsimAgent::peer() const {
    return "udp:" + probe_address(options_.address, false) + ":" + std::to_string(port_);
}

std::string SnmpsimAgent::peer6() const {
    return "udp6:[" + probe_address(options_.ipv6_address, true) + "]:" + std::to_string(port_);
}

bool SnmpsimAgent::prepare_data(std::string* why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir_.file("data"), ec);
    fs::create_directories(dir_.file("cache"), ec);
    // snmpsimd drops to "nobody" when started as root: it must read the data
    // and write its index cache.
    set_mode(dir_.file("data"), 0755);
    set_mode(dir_.file("cache"), 0777);
    for (const auto& [community, source] : options_.data) {
        std::string target = dir_.file("data/" + community + ".snmprec");
        fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            *why = "cannot copy " + source + ": " + ec.message();
            return false;
        }
        set_mode(target, 0644);
    }
    return true;
}

bool SnmpsimAgent::start_once(std::string* why) {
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
    std::vector<std::string> argv = {"snmpsimd", "--data-dir=" + dir_.file("data"),
                                     "--cache-dir=" + dir_.file("cache"),
                                     "--logging-method=stdout"};
    if (options_.ipv4)
        argv.push_back("--agent-udpv4-endpoint=" + options_.address + ":" + std::to_string(port_));
    if (options_.ipv6)
        argv.push_back("--agent-udpv6-endpoint=[" + options_.ipv6_address + "]:" +
                       std::to_string(port_));
    if (agents_run_as_root()) {
        argv.push_back("--process-user=nobody");
        argv.push_back("--process-group=nogroup");
    }
    argv.insert(argv.end(), options_.extra_args.begin(), options_.extra_args.end());
    // HOME points into our directory so no user-level data is picked up.
    if (!process_.start(argv, log_path_, options_.netns, {"HOME=" + dir_.path()})) {
        *why = process_.error();
        return false;
    }
    const std::string probe = options_.ipv4 ? probe_address(options_.address, false)
                                            : probe_address(options_.ipv6_address, true);
    const std::string community = options_.data.front().first;
    const int slice = 500;
    for (int waited = 0; waited < options_.start_timeout_ms; waited += slice) {
        if (!process_.running()) {
            *why = "snmpsimd exited";
            return false;
        }
        if (snmp_probe(probe, port_, community, slice, options_.netns)) return true;
    }
    *why = "no answer within " + std::to_string(options_.start_timeout_ms) + " ms";
    process_.stop();
    return false;
}

}  // namespace zil_test
