/*
 * Serves .snmprec files through snmpsimd, one file per community. The constructor settles the data
 * list, copies each source into the private directory under its community's name, and then calls
 * the inherited start(). The command() override points snmpsimd at those copies, so the fixtures
 * themselves are not what it opens.
 */
#include "support/snmpsim_agent.h"

#include <filesystem>
#include <system_error>

namespace zil_test {

namespace {

AgentProcess::Listen listen_of(const SnmpsimAgent::Options& o) {
    return {o.address, o.ipv4, o.ipv6, o.ipv6_address, o.netns, o.port, o.start_timeout_ms};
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

SnmpsimAgent::SnmpsimAgent(const Options& options)
    : AgentProcess("snmpsimd", "zil-snmpsim-", "snmpsim.log", listen_of(options)), options_(options) {
    // Must come before prepare_data() and start(): the first copies this list, and the second
    // takes its first community, which needs a non-empty list. With the default data that is
    // "printer".
    if (options_.data.empty()) options_.data = default_data();
    if (!dir_.ok()) return;
    if (!prepare_data(&error_)) return;
    start(options_.data.front().first);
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
        // The file name carries the community, so {"public", ".../printer.snmprec"} becomes
        // data/public.snmprec. If a community is listed twice, the later source replaces the
        // earlier one. A missing data directory also shows up here as a copy error.
        fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            *why = "cannot copy " + source + ": " + ec.message();
            return false;
        }
        // The copy can inherit a restrictive mode from its source, which would keep "nobody" from
        // reading it.
        set_mode(target, 0644);
    }
    return true;
}

bool SnmpsimAgent::command(std::vector<std::string>* argv, std::vector<std::string>* env, std::string*) {
    *argv = {"snmpsimd", "--data-dir=" + dir_.file("data"), "--cache-dir=" + dir_.file("cache"),
             "--logging-method=stdout"};
    if (options_.ipv4) argv->push_back("--agent-udpv4-endpoint=" + options_.address + ":" + std::to_string(port_));
    if (options_.ipv6)
        argv->push_back("--agent-udpv6-endpoint=[" + options_.ipv6_address + "]:" + std::to_string(port_));
    if (agents_run_as_root()) {
        argv->push_back("--process-user=nobody");
        argv->push_back("--process-group=nogroup");
    }
    argv->insert(argv->end(), options_.extra_args.begin(), options_.extra_args.end());
    // HOME points into our directory so no user-level data is picked up.
    *env = {"HOME=" + dir_.path()};
    return true;
}

}  // namespace zil_test
