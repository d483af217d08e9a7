/*
 * Runs an agent process from start-up to shutdown and reports when it is usable. start() repeats
 * start_once() until an attempt succeeds; each attempt settles the port, asks the subclass's
 * command() for the command line, spawns the process and polls it. The port travels through port_,
 * which the peer texts read too, so they are meaningful only after start(). Because command() is
 * pure virtual here, start() must be called from the subclass's constructor or later.
 */
#include "support/agent_process.h"

#include <chrono>
#include <thread>

#include "support/snmp_probe.h"

namespace zil_test {

namespace {

// The address a probe or a peer text uses for a listen address.
std::string probe_address(const std::string& listen, bool v6) {
    if (v6) return listen == "::" ? "::1" : listen;
    return listen == "0.0.0.0" ? "127.0.0.1" : listen;
}

}  // namespace

AgentProcess::AgentProcess(const std::string& program, const std::string& dir_prefix,
                           const std::string& log_name, const Listen& listen)
    : dir_(dir_prefix), program_(program), listen_(listen) {
    if (!dir_.ok()) {
        error_ = "cannot make a temporary directory";
        return;
    }
    log_path_ = dir_.file(log_name);
}

AgentProcess::~AgentProcess() { process_.stop(); }

std::string AgentProcess::peer() const {
    return "udp:" + probe_address(listen_.address, false) + ":" + std::to_string(port_);
}

std::string AgentProcess::peer6() const {
    return "udp6:[" + probe_address(listen_.ipv6_address, true) + "]:" + std::to_string(port_);
}

void AgentProcess::start(const std::string& community) {
    // A fixed port gets one attempt, because a retry would meet the same port again.
    const int attempts = listen_.port == 0 ? 3 : 1;
    std::string why;
    for (int i = 0; i < attempts && !ok_; ++i) ok_ = start_once(community, &why);
    if (!ok_) error_ = program_ + " did not start: " + why + "\n--- log:\n" + read_file_tail(log_path_);
}

bool AgentProcess::start_once(const std::string& community, std::string* why) {
    const std::string probe = listen_.ipv4 ? probe_address(listen_.address, false)
                                           : probe_address(listen_.ipv6_address, true);
    port_ = listen_.port;
    if (port_ == 0) {
        port_ = pick_free_udp_port(probe, listen_.ipv4 && listen_.ipv6, listen_.netns);
        if (port_ == 0) {
            *why = "no free UDP port";
            return false;
        }
    }
    std::vector<std::string> argv;
    std::vector<std::string> env;
    if (!command(&argv, &env, why)) return false;
    if (!process_.start(argv, log_path_, listen_.netns, env)) {
        *why = process_.error();
        return false;
    }
    // Probe in slices so that an agent that exits (port taken) is seen early.
    const int slice = 500;
    // Counts slices, not measured time: a limit of 15000 ms gives at most 30 rounds.
    for (int waited = 0; waited < listen_.start_timeout_ms; waited += slice) {
        if (!process_.running()) {
            *why = program_ + " exited";
            return false;
        }
        // Rounds 0 and 500 sleep; the third, at 1000, succeeds if the process is still running.
        if (community.empty()) {
            // Nothing to probe with (SNMPv3-only set-ups): alive is enough.
            if (waited >= 1000) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(slice));
            continue;
        }
        if (snmp_probe(probe, port_, community, slice, listen_.netns)) return true;
    }
    *why = "no answer within " + std::to_string(listen_.start_timeout_ms) + " ms";
    process_.stop();
    return false;
}

}  // namespace zil_test
