#pragma once
// RAII wrapper of scripted_agent.py, a misbehaving SNMPv1/v2c agent for the
// session tests (behaviours are listed in the script). The script binds its
// own port (no race) on 127.0.0.1 and keeps counters in a status file.
//
//   ScriptedAgent agent({.behaviour = "toobig", .max_bindings = 4});
//   ASSERT_TRUE(agent.ok()) << agent.error();
//   ... send to 127.0.0.1:agent.port() ...
//   EXPECT_EQ(agent.counter("toobig"), 1);
//   EXPECT_EQ(agent.sizes(), (std::vector<int>{10, 5, 3, 2, 5, 3, 2}));
//
// Counters: received, decoded, undecodable, replies, toobig, fragment_errors,
// last_request_id, max_bindings_seen; sizes() is the binding count of every
// decoded request in arrival order.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/agent_common.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace zil_test {

class ScriptedAgent {
public:
    struct Options {
        std::string behaviour = "normal";
        int max_bindings = 4;   // toobig / second-fragment-error threshold
        int error_status = 2;   // second-fragment-error: status of the 2nd fragment
        int delay_ms = 0;       // before each reply
        bool strict = false;    // unknown OIDs: noSuchName / noSuchObject
        bool system_only = false;  // no objects past the system group until SET
        std::string address = "127.0.0.1";  // or "::1"
        std::uint16_t port = 0;  // 0: the script binds a free one
        std::string netns;
        int start_timeout_ms = kScriptedStartTimeoutMs;
    };

    ScriptedAgent() : ScriptedAgent(Options()) {}
    explicit ScriptedAgent(const Options& options);
    ~ScriptedAgent();
    ScriptedAgent(const ScriptedAgent&) = delete;
    ScriptedAgent& operator=(const ScriptedAgent&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    std::uint16_t port() const { return port_; }
    // Net-SNMP peer text: "udp:127.0.0.1:port", or "udp6:[::1]:port".
    std::string peer() const {
        if (options_.address.find(':') != std::string::npos)
            return "udp6:[" + options_.address + "]:" + std::to_string(port_);
        return "udp:" + options_.address + ":" + std::to_string(port_);
    }

    // Current counters (the status file is rewritten after every datagram).
    std::map<std::string, std::string> counters() const;
    // One counter; -1 when absent.
    long counter(const std::string& name) const;
    std::vector<int> sizes() const;
    // Stops the script; the counters stay readable.
    void stop();
    // Replaces the control file the script reads before each datagram
    // ("key=value" lines; see the behaviours that use one).
    bool set_control(const std::string& text);
    std::string log() const { return read_file(dir_.file("agent.log")); }

private:
    Options options_;
    TempDir dir_{"zil-scripted-"};
    std::string status_path_;
    ChildProcess process_;
    std::uint16_t port_ = 0;
    bool ok_ = false;
    std::string error_;
};

}  // namespace zil_test
