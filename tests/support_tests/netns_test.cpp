// Namespaces made by the helpers exist while their owner lives, reach each
// other, and are gone afterwards.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <string>

#include "support/netns.h"
#include "support/snmp_probe.h"
#include "support/snmpd_agent.h"
#include "support/snmpsim_agent.h"

namespace zil_test {
namespace {

using ::testing::HasSubstr;

bool ns_exists(const std::string& name) {
    return std::filesystem::exists("/run/netns/" + name);
}

TEST(NetnsTest, TwoMembersReachEachOtherOverIpv4AndLinkLocal) {
    std::string n0, n1;
    {
        TestNetwork net(2);
        ZIL_SKIP_UNLESS_OK(net);
        n0 = net.name(0);
        n1 = net.name(1);
        EXPECT_TRUE(ns_exists(n0));
        EXPECT_TRUE(ns_exists(n1));

        SnmpdAgent agent(SnmpdAgent::Options::in_namespace(n1, "0.0.0.0", 161));
        ASSERT_TRUE(agent.ok()) << agent.error();
        auto v4 = net.exec(0, {"snmpget", "-v1", "-c", "public", "-On", "-t", "2", "-r", "1",
                               "udp:" + TestNetwork::ipv4(1) + ":161", "1.3.6.1.2.1.1.2.0"});
        EXPECT_THAT(v4.output, HasSubstr(kPrinterFamilyOid)) << v4.output;

        SnmpdAgent::Options o6 = SnmpdAgent::Options::in_namespace(n1, "0.0.0.0", 1161);
        o6.ipv6 = true;
        o6.ipv6_address = "::";
        SnmpdAgent agent6(o6);
        ASSERT_TRUE(agent6.ok()) << agent6.error();
        auto v6 = net.exec(0, {"snmpget", "-v2c", "-c", "public", "-On", "-t", "2", "-r", "1",
                               "udp6:[" + TestNetwork::ipv6_link_local(1) + "%eth0]:1161",
                               "1.3.6.1.2.1.1.2.0"});
        EXPECT_THAT(v6.output, HasSubstr(kPrinterFamilyOid)) << v6.output;

        // The root namespace has no route into the test range.
        auto outside = run_command({"ip", "route", "get", TestNetwork::ipv4(1)});
        EXPECT_THAT(outside.output, ::testing::Not(HasSubstr("dev p")));
    }
    EXPECT_FALSE(ns_exists(n0));
    EXPECT_FALSE(ns_exists(n1));
}

TEST(NetnsTest, AgentsOnPort161AtLoopbackAddressesOfAFreshNamespace) {
    std::string name;
    {
        Netns ns;
        ZIL_SKIP_UNLESS_OK(ns);
        name = ns.name();
        SnmpdAgent a(SnmpdAgent::Options::in_namespace(ns.name(), "127.0.0.2", 161));
        ASSERT_TRUE(a.ok()) << a.error();
        SnmpsimAgent b(SnmpsimAgent::Options::in_namespace(ns.name(), "127.0.0.3", 161));
        ASSERT_TRUE(b.ok()) << b.error();

        // From this thread, inside the namespace, as the library under test would.
        NetnsScope inside(ns.name());
        ASSERT_TRUE(inside.ok()) << inside.error();
        EXPECT_TRUE(snmp_probe("127.0.0.2", 161, "public", 3000));
        EXPECT_TRUE(snmp_probe("127.0.0.3", 161, "printer", 3000));
    }
    EXPECT_FALSE(ns_exists(name));
}

TEST(NetnsTest, StaleNamespacesOfDeadProcessesAreRemoved) {
    // A name that looks like one left by a process that no longer exists.
    const std::string stale = "zil-999999999-0";
    if (run_command({"ip", "netns", "add", stale}).exit_code != 0)
        GTEST_SKIP() << "network namespaces unavailable";
    EXPECT_GE(remove_stale_namespaces(), 1);
    EXPECT_FALSE(ns_exists(stale));
}

}  // namespace
}  // namespace zil_test
