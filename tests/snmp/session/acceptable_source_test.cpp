/*
 * Checks, with a table of destination and source pairs, which source addresses are accepted for a
 * reply. The UDP rows accept a source unrelated to the destination, while the IPX rows are decided
 * by the network number before the colon and not by the node after it.
 */
#include <gtest/gtest.h>

#include "session_test_util.h"
#include "snmp/session/request_session.h"

using namespace session_test;

namespace {

// The port is the same for each address, so the cases differ only in text and protocol.
Address make(const char* text, ILucNetworkAddress::EProtocol protocol) {
    Address a(luc_create_network_address());
    a->set(text, protocol, 36879);
    return a;
}

TEST(AcceptableSource, UdpAcceptsEverySourceIpxOnlyTheAddressedNetwork) {
    constexpr auto kUdp = ILucNetworkAddress::PROTOCOL_UDP;
    constexpr auto kUdp6 = ILucNetworkAddress::PROTOCOL_UDP6;
    constexpr auto kIpx = ILucNetworkAddress::PROTOCOL_IPX;
    struct Case {
        const char* destination;
        ILucNetworkAddress::EProtocol protocol;
        const char* source;
        ILucNetworkAddress::EProtocol source_protocol;
        bool accepted;
    };
    // Network 00000000 matches any other: it accepts 0000000b, which 0000000a refuses.
    const Case cases[] = {
        {"255.255.255.255", kUdp, "10.203.0.2", kUdp, true},
        {"ff02::1", kUdp6, "fe80::203:2", kUdp6, true},
        {"0000000a:ffffffffffff", kIpx, "0000000a:001122334455", kIpx, true},
        {"0000000a:ffffffffffff", kIpx, "0000000b:001122334455", kIpx, false},
        {"0000000A:FFFFFFFFFFFF", kIpx, "0000000a:001122334455", kIpx, true},  // stored lower case
        {"00000000:ffffffffffff", kIpx, "0000000b:001122334455", kIpx, true},
        {"00000000:ffffffffffff", kIpx, "12345678:001122334455", kIpx, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.destination) + " <- " + c.source);
        Address destination = make(c.destination, c.protocol);
        Address source = make(c.source, c.source_protocol);
        EXPECT_EQ(lus_is_acceptable_source(destination.get(), source.get()), c.accepted);
    }
    // Even this destination, which accepts any IPX network, refuses a null source.
    Address any = make("00000000:ffffffffffff", kIpx);
    EXPECT_FALSE(lus_is_acceptable_source(any.get(), nullptr));
    EXPECT_FALSE(lus_is_acceptable_source(nullptr, any.get()));
}

}  // namespace
