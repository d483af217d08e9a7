/*
 * Checks UDP sockets over IPv4 and IPv6 with real datagrams, and the address conversions of IPX on
 * a socket object that is never opened. A typical test opens two sockets on ports the system
 * picks, builds a loopback address from the port one of them reports, sends, and takes status,
 * bytes and sender back through one helper. The count of library starts and the table of socket
 * functions belong to the whole process, so a test that changes the table puts it back. Broadcast
 * and multicast run in network namespaces of their own.
 */
#include "transport/datagram_socket.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/owned.h"
#include "net/fresh_netns.h"
#include "net/socket_api.h"
#include "net/socket_api_testing.h"
#include "net/socket_log_capture.h"
#include "transport/datagram_socket_impl.h"

namespace {

using P = ILucNetworkAddress::EProtocol;
using Socket = luc::Owned<DataGramSocket>;
using Address = luc::Owned<ILucNetworkAddress>;

// Opens a socket and hands it to an owner; port 0 lets the system choose a free one. A failure is
// only recorded here and an empty owner comes back, so callers check for null before they use it.
Socket open(std::int32_t protocol, std::uint16_t port = 0) {
    DataGramSocket* raw = nullptr;
    std::int32_t status = luc_create_datagram_socket(protocol, port, &raw);
    EXPECT_EQ(status, 0) << "protocol " << protocol;
    return Socket(raw);
}

// The peer address of `socket` at the loopback address of its family.
Address loopback_of(const DataGramSocket* socket) {
    // A socket opened here is bound to the wildcard address, which is no destination for a test,
    // so only its family and port are used.
    bool v6 = socket->local_address()->get_protocol() == P::PROTOCOL_UDP6;
    Address address(luc_create_network_address());
    address->set(v6 ? "::1" : "127.0.0.1", v6 ? P::PROTOCOL_UDP6 : P::PROTOCOL_UDP, socket->local_address()->get_port());
    return address;
}

// Result of one receive. The bytes stay empty unless the status is 0, and the sender address is
// owned here.
struct Received {
    std::int32_t status;
    std::string bytes;
    Address from;
};

Received receive(DataGramSocket* socket, std::int32_t size, std::int32_t timeout_ms) {
    // One byte more than the size passed on, so the vector has storage even for a size of 0.
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
    // A value no successful receive gives, so a count that was never written would stand out.
    std::int32_t received = -99;
    ILucNetworkAddress* from = nullptr;
    std::int32_t status = socket->receive(buffer.data(), size, timeout_ms, &received, &from);
    // The address returned by receive belongs to the caller; it goes to an owner before any check,
    // so it is released on each path.
    Received result{status, {}, Address(from)};
    if (status == 0) result.bytes.assign(buffer.data(), static_cast<std::size_t>(received));
    if (status != 0) {
        // A failed receive must not hand out a sender.
        EXPECT_EQ(from, nullptr);
    }
    return result;
}

TEST(DataGramSocket, CreationRefusesOtherProtocolsAndLeavesNothing) {
    int before = NLucPlatform::startup_count();
    // None of these is the number of UDP, UDP over IPv6 or IPX, so creation refuses them as bad
    // arguments with -2.
    for (std::int32_t protocol : {0, 3, 5, -1}) {
        // A marker that is never dereferenced: it shows that a refused creation writes null and
        // does not leave the caller's old pointer.
        DataGramSocket* socket = reinterpret_cast<DataGramSocket*>(0x1);
        EXPECT_EQ(luc_create_datagram_socket(protocol, &socket), -2) << protocol;
        EXPECT_EQ(socket, nullptr);
    }
    EXPECT_EQ(luc_create_datagram_socket(P::PROTOCOL_UDP, nullptr), -2);
    // A refused creation must not leave the socket library started, or the starts and stops would
    // no longer match.
    EXPECT_EQ(NLucPlatform::startup_count(), before);
}

TEST(DataGramSocket, IpxHasNoKernelSupport) {
    SocketLogCapture log;
    int before = NLucPlatform::startup_count();
    DataGramSocket* socket = nullptr;
    // Unlike the numbers refused with -2, IPX is a known protocol, so the failure comes later,
    // from the system's socket call, and has its own code.
    EXPECT_EQ(luc_create_datagram_socket(P::PROTOCOL_IPX, 36879, &socket), luc::kSocketOpenFailed);
    EXPECT_EQ(socket, nullptr);
    EXPECT_EQ(NLucPlatform::startup_count(), before) << "the start of the failed socket was balanced";
    EXPECT_EQ(log.count("fail socket(). WSAGetLastError()="), 1);
}

TEST(DataGramSocket, NoSocketLibrary) {
    // Drops what is already loaded, as the new library names would otherwise not be tried.
    NLucSocketAPI::testing::reset();
    NLucSocketAPI::testing::set_library_names("", "");
    DataGramSocket* socket = nullptr;
    EXPECT_EQ(luc_create_datagram_socket(P::PROTOCOL_UDP, &socket), -10);
    EXPECT_EQ(socket, nullptr);
    NLucSocketAPI::testing::set_library_names(nullptr, nullptr);
    // Tests that run later in the same process need the function table, so it is loaded again
    // before this one ends.
    EXPECT_EQ(NLucSocketAPI::load(), 0);
}

// The parameter is the protocol number. Each test below runs once for IPv4 and once for IPv6 and
// derives the expected texts from it.
class DataGramSocketFamily : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(DataGramSocketFamily, BindsAndReportsThePort) {
    SocketLogCapture log;
    int before = NLucPlatform::startup_count();
    {
        // The inner block ends the socket's life before the last check, which needs the count of
        // starts back at its first value.
        Socket a = open(GetParam());
        ASSERT_NE(a, nullptr);
        const ILucNetworkAddress* local = a->local_address();
        EXPECT_EQ(local->get_protocol(), GetParam());
        EXPECT_NE(local->get_port(), 0);
        EXPECT_STREQ(local->get_address_text(), GetParam() == P::PROTOCOL_UDP ? "0.0.0.0" : "::");
        // A living socket holds exactly one start of the library.
        EXPECT_EQ(NLucPlatform::startup_count(), before + 1);
        char port[32];
        // The log gives the port in decimal and in hex, for example port:161(0xa1).
        std::snprintf(port, sizeof(port), "port:%d(0x%x)", local->get_port(), local->get_port());
        EXPECT_EQ(log.count(std::string("create socket. id:0x")), 1);
        EXPECT_EQ(log.count(port), 1);

        // The port of a living socket cannot be bound again.
        DataGramSocket* b = nullptr;
        // Fails at bind, after the system has already given a socket. The count checked at the end
        // of the test shows that this failed creation also gave its start back.
        EXPECT_EQ(luc_create_datagram_socket(GetParam(), local->get_port(), &b), luc::kSocketBindFailed);
        EXPECT_EQ(b, nullptr);
        EXPECT_EQ(log.count("fail bind(). WSAGetLastError()="), 1);
    }
    EXPECT_EQ(NLucPlatform::startup_count(), before);
}

TEST_P(DataGramSocketFamily, SendsAndReceivesOnLoopback) {
    SocketLogCapture log;
    Socket a = open(GetParam());
    Socket b = open(GetParam());
    ASSERT_TRUE(a && b);
    Address to_b = loopback_of(b.get());
    const char message[] = "\x30\x26\x02\x01\x00";  // bytes are carried as they are, zeros included
    // sizeof counts six bytes: the five written out and the literal's own NUL. A length taken from
    // the text would stop at the first zero.
    ASSERT_EQ(a->send(message, sizeof(message), to_b.get()), 0);
    Received got = receive(b.get(), 64, 2000);
    ASSERT_EQ(got.status, 0);
    EXPECT_EQ(got.bytes, std::string(message, sizeof(message)));
    ASSERT_NE(got.from, nullptr);
    EXPECT_EQ(got.from->get_protocol(), GetParam());
    // The reported sender port is the one the system chose for the sending socket, so an answer
    // could be sent back to it.
    EXPECT_EQ(got.from->get_port(), a->local_address()->get_port());
    EXPECT_STREQ(got.from->get_address_text(), GetParam() == P::PROTOCOL_UDP ? "127.0.0.1" : "::1");
    EXPECT_EQ(log.count("[DataGramSocket::send] send packet. port:"), 1);
    EXPECT_EQ(log.count("[DataGramSocket::receive] receive packet port:"), 1);
    // Broadcast is refused for nothing here; for IPv6 it does nothing.
    EXPECT_EQ(a->set_broadcast(true), 0);
    EXPECT_EQ(a->set_broadcast(false), 0);
}

TEST_P(DataGramSocketFamily, TimeOutsPollAndWait) {
    SocketLogCapture log;
    Socket a = open(GetParam());
    Socket b = open(GetParam());
    ASSERT_TRUE(a && b);
    // A wait of 0 only looks whether something is there, and the 30 ms wait runs out; both give
    // the same status and one log line each.
    EXPECT_EQ(receive(b.get(), 64, 0).status, luc::kSocketTimeout);
    EXPECT_EQ(receive(b.get(), 64, 30).status, luc::kSocketTimeout);
    EXPECT_EQ(log.count("select API timeout."), 2);

    // A waiting datagram is taken at once, also by a wait without limit.
    Address to_b = loopback_of(b.get());
    // Must be sent before the receive below, since a time-out of -1 would otherwise wait for ever.
    ASSERT_EQ(a->send("x", 1, to_b.get()), 0);
    EXPECT_EQ(receive(b.get(), 64, -1).bytes, "x");

    // A bounded wait sees a datagram that arrives while it waits.
    std::thread sender([&] {
        // Gives the receiver time to be waiting already. The receiver's limit of 5000 ms is a
        // hundred times longer, so a slow machine does not turn this into a time-out.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        a->send("late", 4, to_b.get());
    });
    Received late = receive(b.get(), 64, 5000);
    // Joined before the checks and on every path from here: destroying a thread that has not been
    // joined ends the program.
    sender.join();
    EXPECT_EQ(late.status, 0);
    EXPECT_EQ(late.bytes, "late");
}

TEST_P(DataGramSocketFamily, DatagramLargerThanTheBufferFails) {
    SocketLogCapture log;
    Socket a = open(GetParam());
    Socket b = open(GetParam());
    ASSERT_TRUE(a && b);
    Address to_b = loopback_of(b.get());
    std::string big(100, 'b');
    ASSERT_EQ(a->send(big.data(), static_cast<std::int32_t>(big.size()), to_b.get()), 0);
    // Queued right behind the large one to show that a failed receive takes the large datagram off
    // the queue and does not block what follows.
    ASSERT_EQ(a->send("next", 4, to_b.get()), 0);
    char buffer[10];
    std::int32_t received = 0;
    // A marker that must be overwritten with null by the failing receive.
    ILucNetworkAddress* from = reinterpret_cast<ILucNetworkAddress*>(0x1);
    // 100 bytes meet a buffer of 10. The call reports a failure and a count of -1 and does not
    // pass the first 10 bytes off as a whole datagram.
    EXPECT_EQ(b->receive(buffer, sizeof(buffer), 2000, &received, &from), luc::kSocketReceiveFailed);
    EXPECT_EQ(received, -1);
    EXPECT_EQ(from, nullptr);
    EXPECT_EQ(log.count("fail recvfrom(). WSAGetLastError()="), 1);
    // The cut datagram is gone; the next one arrives whole. Exactly fitting is no truncation.
    Received next = receive(b.get(), 4, 2000);
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(next.bytes, "next");
}

TEST_P(DataGramSocketFamily, BadArguments) {
    Socket a = open(GetParam());
    ASSERT_NE(a, nullptr);
    Address to(luc_create_network_address());
    // An address object that exists but holds nothing a datagram could be sent to, so the third
    // send below is refused for its content and not for a null pointer.
    to->set("not-an-address", P::PROTOCOL_NONE, 9);
    char buffer[4];
    std::int32_t received = 0;
    ILucNetworkAddress* from = nullptr;
    EXPECT_EQ(a->send(nullptr, 1, to.get()), -2);
    EXPECT_EQ(a->send("x", 1, nullptr), -2);
    EXPECT_EQ(a->send("x", 1, to.get()), -2);
    // The time-out of 0 keeps these calls from waiting, whatever the argument check does.
    EXPECT_EQ(a->receive(nullptr, 4, 0, &received, &from), -2);
    EXPECT_EQ(a->receive(buffer, 4, 0, nullptr, &from), -2);
    EXPECT_EQ(a->receive(buffer, 4, 0, &received, nullptr), -2);
    EXPECT_EQ(a->set_multicast(nullptr), -2);
}

// The sender of the last datagram against peer texts, in binary form: the
// same answers as comparing canonical texts and ports, an IPv6 scope included.
TEST_P(DataGramSocketFamily, LastSenderComparesAddressPortAndScope) {
    Socket a = open(GetParam());
    Socket b = open(GetParam());
    ASSERT_TRUE(a && b);
    const bool v6 = GetParam() == P::PROTOCOL_UDP6;
    const std::uint16_t port = a->local_address()->get_port();
    Address probe = loopback_of(a.get());
    // -1 means that there is nothing to compare, as opposed to 0 for a different sender.
    EXPECT_EQ(b->last_sender_is(probe.get()), -1) << "nothing received yet";
    Address to_b = loopback_of(b.get());
    ASSERT_EQ(a->send("x", 1, to_b.get()), 0);
    // The receive is what stores the sender in the socket; the comparisons below look at that
    // stored address and take no further datagram.
    Received got = receive(b.get(), 64, 2000);
    ASSERT_EQ(got.status, 0);
    ASSERT_NE(got.from, nullptr);
    struct Case {
        const char* text;
        std::uint16_t port;
        std::int32_t expected;
    };
    // The first row comes again at the end to show that comparisons in between do not disturb the
    // stored sender. The long IPv6 spelling has to match because the comparison is of addresses
    // and not of letters.
    const std::vector<Case> cases =
        v6 ? std::vector<Case>{{"::1", port, 1},
                               {"0:0:0:0:0:0:0:1", port, 1},
                               {"::1", static_cast<std::uint16_t>(port + 1), 0},
                               {"::2", port, 0},
                               {"::1%1", port, 0},  // a scope the sender did not have
                               {"::1", port, 1}}
           : std::vector<Case>{{"127.0.0.1", port, 1},
                               {"127.0.0.1", static_cast<std::uint16_t>(port + 1), 0},
                               {"127.0.0.2", port, 0},
                               {"127.0.0.1", port, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + ":" + std::to_string(c.port));
        // A new address object for each row, so nothing from the previous peer can carry over.
        Address peer(luc_create_network_address());
        ASSERT_EQ(peer->set(c.text, static_cast<P>(GetParam()), c.port), 0);
        EXPECT_EQ(b->last_sender_is(peer.get()), c.expected);
        // The text rule the binary form stands in for.
        EXPECT_EQ(peer->equals(got.from.get()) && peer->get_port() == got.from->get_port(), c.expected == 1);
    }
    EXPECT_EQ(b->last_sender_is(nullptr), -1);
}

INSTANTIATE_TEST_SUITE_P(Families, DataGramSocketFamily,
                         ::testing::Values(std::int32_t{P::PROTOCOL_UDP}, std::int32_t{P::PROTOCOL_UDP6}),
                         [](const ::testing::TestParamInfo<std::int32_t>& info) {
                             // Test names may hold only letters, digits and underscores, and these
                             // make a failure readable as Ipv4 or Ipv6.
                             return info.param == P::PROTOCOL_UDP ? std::string("Ipv4") : std::string("Ipv6");
                         });

// Sends one byte less through the real entry point.
decltype(NLucSocketAPI::p_sendto) g_real_sendto = nullptr;
// Stands in for sendto. It has to be a plain function of exactly this type to fit the pointer in
// the table, so the real function is kept in a global and not in a capture. The test for 0 keeps
// an empty send from asking for a length below zero.
LucIoResult short_sendto(LucSocket socket, const void* buffer, LucIoSize length, int flags, const sockaddr* to,
                         LucSockLen size) {
    return g_real_sendto(socket, buffer, length > 0 ? length - 1 : 0, flags, to, size);
}

TEST(DataGramSocket, ShortSendStillSucceedsWithAWarning) {
    SocketLogCapture log;
    Socket a = open(P::PROTOCOL_UDP);
    Socket b = open(P::PROTOCOL_UDP);
    ASSERT_TRUE(a && b);
    Address to_b = loopback_of(b.get());
    auto saved = NLucSocketAPI::p_sendto;
    // Set before the table is changed, because the replacement calls through this pointer.
    g_real_sendto = saved;
    NLucSocketAPI::p_sendto = short_sendto;
    std::int32_t status = a->send("abcd", 4, to_b.get());
    // Put back before any check, so that the tests that follow send through the real function
    // again.
    NLucSocketAPI::p_sendto = saved;
    EXPECT_EQ(status, 0);
    // Three of four bytes arrive. The sender still reports success, and the warning in the log is
    // the only sign of it.
    EXPECT_EQ(receive(b.get(), 64, 2000).bytes, "abc");
    EXPECT_EQ(log.count("send(). size of sended bytes is not same that of buffer."), 1);
}

// Conversions of every variant, on objects that are allocated but not
// created (the kernel has no IPX, so an IPX socket cannot exist here). Creation
// would have loaded the socket library; here the test does.
class DataGramSocketConversion : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no conversion is tried through a
    // table that is not loaded.
    void SetUp() override { ASSERT_EQ(NLucSocketAPI::load(), 0); }
};

TEST_F(DataGramSocketConversion, AddressTextsToSocketAddresses) {
    // One address text, the kind of socket that converts it, and the text expected after the way
    // there and back.
    struct Case {
        // Creates the object of one family without opening a socket; the caller owns it.
        CLucDataGramSocket* (*variant)();
        const char* text;
        P protocol;
        std::uint16_t port;
        bool converts;
        const char* back;  // text after the round trip
    } const cases[] = {
        {luc_new_ipv4_datagram_socket, "10.1.2.3", P::PROTOCOL_UDP, 161, true, "10.1.2.3"},
        {luc_new_ipv4_datagram_socket, "255.255.255.255", P::PROTOCOL_UDP, 161, true, "255.255.255.255"},
        {luc_new_ipv4_datagram_socket, "1.2.3.256", P::PROTOCOL_UDP, 161, false, nullptr},
        {luc_new_ipv4_datagram_socket, "host.example", P::PROTOCOL_UDP, 161, false, nullptr},
        {luc_new_ipv6_datagram_socket, "FF02::1", P::PROTOCOL_UDP6, 161, true, "ff02::1"},
        {luc_new_ipv6_datagram_socket, "localhost", P::PROTOCOL_UDP6, 161, false, nullptr},  // never looked up
        {luc_new_ipx_datagram_socket, "0000000a:00112233445a", P::PROTOCOL_IPX, 36879, true, "0000000a:00112233445a"},
        {luc_new_ipx_datagram_socket, "00000000:ffffffffffff", P::PROTOCOL_IPX, 36879, true, "00000000:ffffffffffff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        luc::Owned<CLucDataGramSocket> socket(c.variant());
        Address address(luc_create_network_address());
        address->set(c.text, c.protocol, c.port);
        LucSockAddrBuffer buffer;
        std::int32_t status = socket->to_sockaddr(address.get(), &buffer);
        ASSERT_EQ(status == 0, c.converts);
        // A refused text leaves no socket address that could be converted back.
        if (!c.converts) continue;
        Address back(luc_create_network_address());
        ASSERT_EQ(socket->from_sockaddr(buffer.get(), back.get()), 0);
        // The way back gives the canonical spelling, so FF02::1 returns as ff02::1.
        EXPECT_STREQ(back->get_address_text(), c.back);
        EXPECT_EQ(back->get_protocol(), c.protocol);
        EXPECT_EQ(back->get_port(), c.port);
    }
}

TEST_F(DataGramSocketConversion, IpxLayout) {
    luc::Owned<CLucDataGramSocket> socket(luc_new_ipx_datagram_socket());
    Address address(luc_create_network_address());
    // 0x900f is 36879, the port of the IPX rows above, and its two bytes differ, so a wrong byte
    // order shows.
    address->set("0102030a:00112233445a", P::PROTOCOL_IPX, 0x900f);
    LucSockAddrBuffer buffer;
    ASSERT_EQ(socket->to_sockaddr(address.get(), &buffer), 0);
    const auto* ipx = reinterpret_cast<const LucSockAddrIpx*>(buffer.get());
    EXPECT_EQ(ipx->family, NLucPlatform::kFamilyIpx);
    // Looks at the bytes in memory and not at the number, so the check is the same on a machine of
    // either byte order.
    const unsigned char* socket_bytes = reinterpret_cast<const unsigned char*>(&ipx->socket);
    EXPECT_EQ(socket_bytes[0], 0x90);  // network byte order
    EXPECT_EQ(socket_bytes[1], 0x0f);
    // Network and node stand in memory in the order of their hex digits in the text.
    const unsigned char network[4] = {0x01, 0x02, 0x03, 0x0a};
    const unsigned char node[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x5a};
    EXPECT_EQ(std::memcmp(&ipx->network, network, 4), 0);
    EXPECT_EQ(std::memcmp(ipx->node, node, 6), 0);
}

// Broadcast and multicast need interfaces and routes: inside a namespace of
// the test's own, where traffic cannot leave.
TEST(DataGramSocketNetns, BroadcastNeedsTheFlag) {
    ZIL_RUN_IN_FRESH_NETNS();
    ASSERT_TRUE(zil_netns::sh("ip link set lo up && ip link add zb0 type veth peer name zb1 && "
                              "ip link set zb0 up && ip link set zb1 up && ip addr add 10.204.0.1/24 dev zb0 && "
                              "ip route add default dev zb0"));
    SocketLogCapture log;
    Socket a = open(P::PROTOCOL_UDP);
    Socket b = open(P::PROTOCOL_UDP);
    ASSERT_TRUE(a && b);
    Address all(luc_create_network_address());
    all->set("255.255.255.255", P::PROTOCOL_UDP, b->local_address()->get_port());
    // The system refuses a broadcast from a socket that has not asked for it.
    EXPECT_EQ(a->send("x", 1, all.get()), luc::kSocketSendFailed);
    EXPECT_EQ(log.count("fail send(). WSAGetLastError()="), 1);
    ASSERT_EQ(a->set_broadcast(true), 0);
    ASSERT_EQ(a->send("bc", 2, all.get()), 0);
    // Linux hands a copy of an outgoing broadcast to sockets on the same machine, so b receives it
    // although nothing listens at the other end of the pair.
    EXPECT_EQ(receive(b.get(), 16, 2000).bytes, "bc");
}

TEST(DataGramSocketNetns, MulticastMembership) {
    ZIL_RUN_IN_FRESH_NETNS();
    SocketLogCapture log;
    {
        // No interface that could carry a group: the system refuses.
        Socket early = open(P::PROTOCOL_UDP);
        ASSERT_NE(early, nullptr);
        // Run before any interface is set up, since the membership would succeed once the route
        // below exists.
        EXPECT_EQ(early->set_multicast("239.1.2.3"), -1);
        EXPECT_EQ(log.count("fail setsockopt(). can't set multicast flag."), 1);
    }
    // Without duplicate address detection the link-local source is usable at once.
    ASSERT_TRUE(zil_netns::sh("sysctl -qw net.ipv6.conf.default.accept_dad=0 net.ipv6.conf.all.accept_dad=0"));
    ASSERT_TRUE(zil_netns::sh("ip link set lo up && ip link add zm0 type veth peer name zm1 && "
                              "ip link set zm0 up && ip link set zm1 up && ip addr add 10.205.0.1/24 dev zm0 && "
                              "ip route add 224.0.0.0/4 dev zm0 && ip -6 addr add fd05::1/64 dev zm0 nodad && "
                              "ip -6 route add ff05::/16 dev zm0"));
    struct Case {
        std::int32_t protocol;
        const char* group;
    } const cases[] = {
        {P::PROTOCOL_UDP, "239.1.2.3"},
        {P::PROTOCOL_UDP6, "ff05::1:3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        Socket member = open(c.protocol);
        Socket sender = open(c.protocol);
        ASSERT_TRUE(member && sender);
        // Only the receiver joins the group; sending to a group needs no membership.
        ASSERT_EQ(member->set_multicast(c.group), 0);
        Address group(luc_create_network_address());
        // The group address carries the member's port, because membership selects the address
        // while the port still selects the socket.
        group->set(c.group, static_cast<P>(c.protocol), member->local_address()->get_port());
        // Multicast is looped back to members on the sending machine by default, which lets one
        // namespace play both sides.
        ASSERT_EQ(sender->send("mc", 2, group.get()), 0);
        EXPECT_EQ(receive(member.get(), 16, 2000).bytes, "mc");
    }
    Socket v4 = open(P::PROTOCOL_UDP);
    // A malformed group gives -1 with a log line on an IPv4 socket, but -2 on an IPv6 socket, as
    // the loop below expects.
    EXPECT_EQ(v4->set_multicast("not-a-group"), -1);
    EXPECT_EQ(log.count("fail inet_addr(). WSAGetLastError()="), 1);
    Socket v6 = open(P::PROTOCOL_UDP6);
    // The texts have two double colons, four groups without a double colon, and an address of the
    // other family.
    for (const char* text : {"ff05::1::3", "ff05:1:2:3", "239.1.2.3"}) EXPECT_EQ(v6->set_multicast(text), -2) << text;
}

}  // namespace
