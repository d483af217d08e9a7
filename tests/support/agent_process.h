#pragma once
// What the snmpd and snmpsim fixtures share: a private directory with the
// agent's log, the agent's process, a free port on its listen addresses, the
// start with retries and the wait for its first answer. The fixtures add the
// command line and what the agent reads.

#include <cstdint>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace zil_test {

class AgentProcess {
public:
    // Where an agent listens: IPv4 and/or IPv6 ("0.0.0.0" and "::" mean every
    // address), on `port` (0: a free ephemeral port), inside `netns`.
    struct Listen {
        std::string address;
        bool ipv4;
        bool ipv6;
        std::string ipv6_address;
        std::string netns;
        std::uint16_t port;
        int start_timeout_ms;
    };

    AgentProcess(const AgentProcess&) = delete;
    AgentProcess& operator=(const AgentProcess&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    std::uint16_t port() const { return port_; }
    // Net-SNMP peer texts: "udp:127.0.0.1:port" and "udp6:[::1]:port".
    std::string peer() const;
    std::string peer6() const;
    std::string log() const { return read_file(log_path_); }
    bool running() { return process_.running(); }
    void stop() { process_.stop(); }

protected:
    // `program` names the agent in messages; `log_name` is its log in the directory.
    AgentProcess(const std::string& program, const std::string& dir_prefix, const std::string& log_name,
                 const Listen& listen);
    virtual ~AgentProcess();

    // The command line and environment for the port picked (port_); false
    // with *why when they cannot be prepared.
    virtual bool command(std::vector<std::string>* argv, std::vector<std::string>* env, std::string* why) = 0;

    // Starts the agent and waits until it answers `community` (with no
    // community: until it has stayed up for a second). A picked port can be
    // taken before the agent binds it, so a free port is tried three times.
    void start(const std::string& community);

    TempDir dir_;
    std::string log_path_;
    std::uint16_t port_ = 0;
    bool ok_ = false;
    std::string error_;

private:
    bool start_once(const std::string& community, std::string* why);

    std::string program_;
    Listen listen_;
    ChildProcess process_;
};

}  // namespace zil_test
