#pragma once
// snmpsim (Debian's "snmpsimd") serving .snmprec files; the SNMPv1/v2c
// community selects the file (community = file name without ".snmprec").
//
//   SnmpsimAgent sim;                  // 127.0.0.1:<free port>, default data
//   ASSERT_TRUE(sim.ok()) << sim.error();
//   snmp_tool("snmpwalk", sim.peer(), "printer", {"1.3.6.1.2.1.43"});
//
// Default data: every tests/fixtures/*.snmprec under its own name ("printer",
// "printer-sub", "other-model", "printer-empty"), plus "public" and "private"
// serving printer.snmprec, so the library's default communities reach the
// supported printer. Each community has its own copy: a SET through one
// (the job cancel objects are writable) is not seen through another.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/agent_common.h"
#include "support/agent_process.h"

namespace zil_test {

class SnmpsimAgent : public AgentProcess {
public:
    struct Options {
        std::string address = "127.0.0.1";  // IPv4 listen address
        std::uint16_t port = 0;             // 0: a free ephemeral port
        bool ipv4 = true;
        bool ipv6 = false;                  // also listen on [ipv6_address]:port
        std::string ipv6_address = "::1";
        std::string netns;
        // {community, path of a .snmprec file}; empty: the default data above.
        std::vector<std::pair<std::string, std::string>> data;
        std::vector<std::string> extra_args;  // more snmpsimd options
        int start_timeout_ms = kSnmpsimStartTimeoutMs;

        static Options in_namespace(const std::string& netns, const std::string& address,
                                    std::uint16_t port) {
            Options o;
            o.netns = netns;
            o.address = address;
            o.port = port;
            return o;
        }
    };

    SnmpsimAgent() : SnmpsimAgent(Options()) {}
    explicit SnmpsimAgent(const Options& options);

    // The default data set (see above).
    static std::vector<std::pair<std::string, std::string>> default_data();

private:
    bool prepare_data(std::string* why);
    bool command(std::vector<std::string>* argv, std::vector<std::string>* env, std::string* why) override;

    Options options_;
};

}  // namespace zil_test
