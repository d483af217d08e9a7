#pragma once
// A real Net-SNMP snmpd for the tests, started in the foreground with its own
// configuration only (-C -c), its own persistent directory, and stopped by
// the destructor.
//
//   SnmpdAgent agent;                       // 127.0.0.1:<free port>
//   ASSERT_TRUE(agent.ok()) << agent.error();
//   snmp_tool("snmpget", agent.peer(), "public", {"1.3.6.1.2.1.1.2.0"});
//
// Communities "public" (read-only) and "private" (read-write, also for SET),
// for SNMPv1 and v2c. sysObjectID is the supported printer family unless
// Options::sys_object_id says otherwise. kWritableOid (sysLocation.0) is not
// set in the configuration, so snmpd lets "private" write it.

#include <cstdint>
#include <string>
#include <vector>

#include "support/agent_common.h"
#include "support/agent_process.h"

namespace zil_test {

class SnmpdAgent : public AgentProcess {
public:
    static constexpr const char* kWritableOid = "1.3.6.1.2.1.1.6.0";

    struct Options {
        std::string address = "127.0.0.1";   // IPv4 listen address, "0.0.0.0" for all
        std::uint16_t port = 0;               // 0: a free ephemeral port
        bool ipv6 = false;                    // listen on udp6 [ipv6_address]:port as well
        std::string ipv6_address = "::1";
        bool ipv4 = true;                     // false: IPv6 only
        std::string netns;                    // run inside this namespace
        std::string read_community = "public";
        std::string write_community = "private";
        std::string sys_object_id = kPrinterFamilyOid;  // empty: snmpd's default
        std::string sys_name = "";            // empty: snmpd's default (writable)
        std::vector<std::string> extra_config;  // e.g. "createUser u SHA p12345678 AES p12345678", "rwuser u priv"
        int start_timeout_ms = kSnmpdStartTimeoutMs;

        static Options in_namespace(const std::string& netns, const std::string& address,
                                    std::uint16_t port) {
            Options o;
            o.netns = netns;
            o.address = address;
            o.port = port;
            return o;
        }
        // Every IPv4 and IPv6 address of a namespace (broadcast, all-nodes).
        static Options everywhere_in(const std::string& netns, std::uint16_t port = 161) {
            Options o = in_namespace(netns, "0.0.0.0", port);
            o.ipv6 = true;
            o.ipv6_address = "::";
            return o;
        }
    };

    SnmpdAgent() : SnmpdAgent(Options()) {}
    explicit SnmpdAgent(const Options& options);

    const Options& options() const { return options_; }
    const std::string& dir() const { return dir_.path(); }

private:
    bool command(std::vector<std::string>* argv, std::vector<std::string>* env, std::string* why) override;
    std::string config_text() const;

    Options options_;
};

}  // namespace zil_test
