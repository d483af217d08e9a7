// Namespaces made by the helpers exist while their owner lives, reach each
// other, and are gone afterwards.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/netns.h"
#include "support/snmp_probe.h"
#include "support/snmpd_agent.h"
#include "support/snmpsim_agent.h"

namespace zil_test {
namespace {

using ::testing::HasSubstr;

// iproute2 keeps a named namespace as an entry in /run/netns, so the entry's presence tells
// whether the name is still in use.
bool ns_exists(const std::string& name) {
    return std::filesystem::exists("/run/netns/" + name);
}

TEST(NetnsTest, TwoMembersReachEachOtherOverIpv4AndLinkLocal) {
    // The names are copied out of the inner block because the network is destroyed at its end, and
    // the last two checks need them afterwards.
    std::string n0, n1;
    {
        TestNetwork net(2);
        ZIL_REQUIRE_NETNS(net);
        n0 = net.name(0);
        n1 = net.name(1);
        EXPECT_TRUE(ns_exists(n0));
        EXPECT_TRUE(ns_exists(n1));

        // Declared after the network, so it is destroyed first: the agent is gone before the
        // namespace it runs in is removed. The same order holds in the other tests.
        SnmpdAgent agent(SnmpdAgent::Options::in_namespace(n1, "0.0.0.0", 161));
        ASSERT_TRUE(agent.ok()) << agent.error();
        auto v4 = net.exec(0, {"snmpget", "-v1", "-c", "public", "-On", "-t", "2", "-r", "1",
                               "udp:" + TestNetwork::ipv4(1) + ":161", "1.3.6.1.2.1.1.2.0"});
        EXPECT_THAT(v4.output, HasSubstr(kPrinterFamilyOid)) << v4.output;

        // A second port, since the first agent still runs in the same namespace and holds 161 on
        // all its IPv4 addresses.
        SnmpdAgent agent6(SnmpdAgent::Options::everywhere_in(n1, 1161));
        ASSERT_TRUE(agent6.ok()) << agent6.error();
        // A link-local address is valid only together with an interface, hence the %eth0, which
        // names the sender's interface and not the agent's.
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

// Sends one GET to a broadcast or multicast group from the calling thread's
// namespace and returns the distinct source addresses of the answers.
std::set<std::string> answers_to(int family, const std::string& group, std::size_t expected) {
    // A set, so that a host answering twice counts once. It is returned empty when the socket or
    // the send fails, which then shows as a failed comparison in the caller.
    std::set<std::string> from;
    int s = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return from;
    int one = 1;
    ::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    sockaddr_storage dst{};
    socklen_t dst_len;
    if (family == AF_INET) {
        auto* d = reinterpret_cast<sockaddr_in*>(&dst);
        d->sin_family = AF_INET;
        d->sin_port = htons(161);
        ::inet_pton(AF_INET, group.c_str(), &d->sin_addr);
        dst_len = sizeof *d;
    } else {
        auto* d = reinterpret_cast<sockaddr_in6*>(&dst);
        d->sin6_family = AF_INET6;
        d->sin6_port = htons(161);
        ::inet_pton(AF_INET6, group.c_str(), &d->sin6_addr);
        dst_len = sizeof *d;
    }
    const std::string msg = encode_v2c_get_sysuptime("public", 7);
    if (::sendto(s, msg.data(), msg.size(), 0, reinterpret_cast<sockaddr*>(&dst), dst_len) > 0) {
        // One limit for the whole collection. The loop ends early once the expected number of
        // sources is in, so the full 3 seconds are spent only when an answer is missing; a source
        // beyond that number is not waited for.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (from.size() < expected && std::chrono::steady_clock::now() < deadline) {
            pollfd p{s, POLLIN, 0};
            // Waiting in steps of 100 ms brings the loop back to the deadline check even when
            // nothing arrives.
            if (::poll(&p, 1, 100) <= 0) continue;
            sockaddr_storage src;
            socklen_t len = sizeof src;
            char buf[2048];
            if (::recvfrom(s, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&src), &len) <= 0)
                continue;
            char text[INET6_ADDRSTRLEN] = {};
            // The address sits at a different offset in each family's structure. inet_ntop prints
            // it without an interface suffix, so link-local results compare equal to the plain
            // text of ipv6_link_local().
            const void* addr = src.ss_family == AF_INET
                                   ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(&src)->sin_addr)
                                   : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(&src)->sin6_addr);
            ::inet_ntop(src.ss_family, addr, text, sizeof text);
            from.insert(text);
        }
    }
    ::close(s);
    return from;
}

TEST(NetnsTest, BroadcastAndAllNodesMulticastReachEveryAgent) {
    TestNetwork net(3);
    ZIL_REQUIRE_NETNS(net);
    std::vector<std::unique_ptr<SnmpdAgent>> agents;
    // Starts at 1 because member 0 is the sender: with 3 members there are 2 agents and 2 expected
    // answers.
    for (int i = 1; i < 3; ++i) {
        agents.emplace_back(new SnmpdAgent(SnmpdAgent::Options::everywhere_in(net.name(i))));
        ASSERT_TRUE(agents.back()->ok()) << agents.back()->error();
    }
    // A socket belongs to the namespace its thread is in when it is created, so the thread has to
    // enter before answers_to opens one.
    NetnsScope inside(net.name(0));
    ASSERT_TRUE(inside.ok()) << inside.error();
    EXPECT_EQ(answers_to(AF_INET, "255.255.255.255", 2),
              (std::set<std::string>{TestNetwork::ipv4(1), TestNetwork::ipv4(2)}));
    EXPECT_EQ(answers_to(AF_INET6, "ff02::1", 2),
              (std::set<std::string>{TestNetwork::ipv6_link_local(1),
                                     TestNetwork::ipv6_link_local(2)}));
}

// A fresh namespace has its own ports, so both agents can use the fixed port 161 whatever runs on
// the machine, and the two loopback addresses keep them apart from each other.
TEST(NetnsTest, AgentsOnPort161AtLoopbackAddressesOfAFreshNamespace) {
    std::string name;
    {
        Netns ns;
        ZIL_REQUIRE_NETNS(ns);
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
    // Made with the ip command and not with a Netns, whose destructor would remove it and hide
    // whether the clean-up works.
    if (run_command({"ip", "netns", "add", stale}).exit_code != 0)
        GTEST_SKIP() << "network namespaces unavailable";
    // At least 1 and not exactly 1: namespaces left by earlier test programs may be removed in the
    // same call.
    EXPECT_GE(remove_stale_namespaces(), 1);
    EXPECT_FALSE(ns_exists(stale));
}

}  // namespace
}  // namespace zil_test
