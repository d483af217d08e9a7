/*
 * Checks the network address object, which holds a text, a protocol and a port. Creating from text
 * and set_address recognise the text first, while set stores it as given, so an object can hold a
 * text that is_valid and normalize later refuse. Several tests follow a refused call with a look
 * at the fields, to show that the old values stayed. The Owned wrapper takes charge of each object
 * that a factory function or clone hands out.
 */
#include "net/network_address.h"

#include "framework/owned.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

using P = ILucNetworkAddress::EProtocol;
using Address = luc::Owned<ILucNetworkAddress>;

// The status starts at 99, so the zero expected below must have been written by the call. The
// check does not stop the test, and the caller may still receive a null address.
Address make(const char* text, std::uint16_t port) {
    std::int32_t status = 99;
    Address address(luc_create_network_address_from_text(text, port, &status));
    EXPECT_EQ(status, 0) << text;
    return address;
}

TEST(NetworkAddress, StartsEmpty) {
    std::int32_t status = 99;
    Address address(luc_create_network_address(&status));
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(address->get_protocol(), P::PROTOCOL_NONE);
    EXPECT_EQ(address->get_port(), 0);
    EXPECT_EQ(address->get_address_text(), nullptr);
    EXPECT_TRUE(address->get_address_buffer()->empty());
    // Without a text nothing is valid, equal or normalisable.
    EXPECT_FALSE(address->is_valid());
    // Even a comparison with itself is false while there is no text.
    EXPECT_FALSE(address->equals(address.get()));
    EXPECT_EQ(address->normalize(), -2);
    CLucByteString copy("old");
    // The protocol and port outputs may be null. The copied text becomes empty, replacing "old".
    EXPECT_EQ(address->get(&copy, nullptr, nullptr), 0);
    EXPECT_TRUE(copy.empty());
}

TEST(NetworkAddress, FromTextRecognisesAndLowersHexLetters) {
    struct Case {
        const char* text;
        P protocol;
        const char* stored;
    } const cases[] = {
        {"10.0.0.1", P::PROTOCOL_UDP, "10.0.0.1"},
        {"0000000A:00112233445A", P::PROTOCOL_IPX, "0000000a:00112233445a"},
    };
    for (const auto& c : cases) {
        Address address = make(c.text, 161);
        ASSERT_NE(address, nullptr);
        EXPECT_EQ(address->get_protocol(), c.protocol);
        EXPECT_EQ(address->get_port(), 161);
        EXPECT_STREQ(address->get_address_text(), c.stored);
        EXPECT_TRUE(address->is_valid());
    }
    std::int32_t status = 0;
    EXPECT_EQ(luc_create_network_address_from_text("256.1.1.1", 161, &status), nullptr);
    EXPECT_NE(status, 0);
    EXPECT_EQ(luc_create_network_address_from_text(nullptr, 161, &status), nullptr);
    EXPECT_EQ(status, -2);
}

TEST(NetworkAddress, SetAddressKeepsAConflictingProtocolOut) {
    Address address(luc_create_network_address());
    ASSERT_EQ(address->set("fe80::1", P::PROTOCOL_UDP6, 161), 0);
    // The IPv4 text is recognised as UDP, which conflicts with the stored UDP6, so the call is
    // refused and both text and protocol stay.
    EXPECT_EQ(address->set_address("10.0.0.1"), -2);
    EXPECT_STREQ(address->get_address_text(), "fe80::1");
    EXPECT_EQ(address->get_protocol(), P::PROTOCOL_UDP6);

    // A zero protocol takes the recognised one; the port is never touched.
    Address empty(luc_create_network_address());
    empty->set_port(7);
    ASSERT_EQ(empty->set_address("0000000A:001122334455"), 0);
    EXPECT_EQ(empty->get_protocol(), P::PROTOCOL_IPX);
    EXPECT_EQ(empty->get_port(), 7);
    EXPECT_STREQ(empty->get_address_text(), "0000000a:001122334455");
    // An unrecognised text leaves everything as it was.
    EXPECT_NE(empty->set_address("not an address"), 0);
    EXPECT_STREQ(empty->get_address_text(), "0000000a:001122334455");
    EXPECT_EQ(empty->set_address(nullptr), -2);
}

TEST(NetworkAddress, SetStoresUncheckedAndZeroKeeps) {
    Address address(luc_create_network_address());
    ASSERT_EQ(address->set("10.0.0.1", P::PROTOCOL_UDP, 161), 0);
    // PROTOCOL_NONE and port 0 mean "keep the present value". The text changes to IPv6 while UDP
    // and 161 remain, so protocol and text need not agree after set.
    ASSERT_EQ(address->set("FE80::A", P::PROTOCOL_NONE, 0), 0);
    EXPECT_STREQ(address->get_address_text(), "fe80::a");
    EXPECT_EQ(address->get_protocol(), P::PROTOCOL_UDP);
    EXPECT_EQ(address->get_port(), 161);
    ASSERT_EQ(address->set("anything GOES", P::PROTOCOL_IPX, 9), 0);
    // Only hex letters are lowered, also in a text that is no address: the E changes, while G, O
    // and S stay.
    EXPECT_STREQ(address->get_address_text(), "anything GOeS");
    EXPECT_EQ(address->get_protocol(), P::PROTOCOL_IPX);
    EXPECT_EQ(address->get_port(), 9);
    EXPECT_EQ(address->set(nullptr, P::PROTOCOL_UDP, 1), -2);
    // The null text is refused before anything is stored: the port is still 9, not 1.
    EXPECT_EQ(address->get_port(), 9);
}

// The comparison is not symmetric, since only a zero port on the argument matches any port. 161
// against 0 is equal, but 0 against 161 is not, so swapping the two sides can change the answer.
TEST(NetworkAddress, EqualsTreatsAZeroPortOnTheOtherSideAsAny) {
    struct Case {
        const char* a;
        std::uint16_t a_port;
        const char* b;
        std::uint16_t b_port;
        bool equal;
    } const cases[] = {
        {"10.0.0.1", 161, "10.0.0.1", 0, true},
        {"10.0.0.1", 0, "10.0.0.1", 161, false},
        {"10.0.0.1", 161, "10.0.0.1", 161, true},
        {"10.0.0.1", 161, "10.0.0.1", 162, false},
        {"10.0.0.1", 161, "10.0.0.2", 161, false},
        {"0000000A:001122334455", 1, "0000000a:001122334455", 1, true},
        {"10.0.0.1", 161, "0000000a:001122334455", 161, false},
    };
    for (const auto& c : cases) {
        Address a = make(c.a, c.a_port);
        Address b = make(c.b, c.b_port);
        EXPECT_EQ(a->equals(b.get()), c.equal) << c.a << ":" << c.a_port << " vs " << c.b << ":" << c.b_port;
    }
    Address a = make("10.0.0.1", 161);
    EXPECT_FALSE(a->equals(nullptr));
    // Same text, other protocol.
    Address b = make("10.0.0.1", 161);
    // Changing the protocol alone is enough to make two addresses with equal text and port differ.
    b->set_protocol(P::PROTOCOL_UDP6);
    EXPECT_FALSE(a->equals(b.get()));
}

TEST(NetworkAddress, CloneAndGetCopy) {
    Address a = make("0000000a:001122334455", 36879);
    ILucNetworkAddress* raw = nullptr;
    ASSERT_EQ(a->clone(&raw), 0);
    // The clone comes out as a raw pointer that the caller owns; wrapping it at once ensures its
    // release.
    Address copy(raw);
    EXPECT_STREQ(copy->get_address_text(), "0000000a:001122334455");
    EXPECT_EQ(copy->get_protocol(), P::PROTOCOL_IPX);
    EXPECT_EQ(copy->get_port(), 36879);
    // Compares pointers, not characters: a shared text would tie the copy to the life of the
    // original.
    EXPECT_NE(copy->get_address_text(), a->get_address_text());  // its own text
    EXPECT_EQ(a->clone(nullptr), -2);

    CLucByteString text;
    P protocol = P::PROTOCOL_NONE;
    std::uint16_t port = 0;
    ASSERT_EQ(a->get(&text, &protocol, &port), 0);
    EXPECT_EQ(text, "0000000a:001122334455");
    EXPECT_EQ(protocol, P::PROTOCOL_IPX);
    EXPECT_EQ(port, 36879);
    // The text output is required, unlike the other two, which may be null.
    EXPECT_EQ(a->get(nullptr, &protocol, &port), -2);
}

TEST(NetworkAddress, NormalizeKeepsTheTextOnFailure) {
    Address address(luc_create_network_address());
    ASSERT_EQ(address->set("192.168.1.10", P::PROTOCOL_UDP, 161), 0);
    EXPECT_EQ(address->normalize(), 0);
    EXPECT_STREQ(address->get_address_text(), "192.168.1.10");
    // Stored without a check, and the protocol stays UDP from the first set. The later failures
    // therefore come from the text itself, whose 300 does not fit in a byte.
    ASSERT_EQ(address->set("300.1.1.1", P::PROTOCOL_NONE, 0), 0);
    EXPECT_NE(address->normalize(), 0);
    EXPECT_STREQ(address->get_address_text(), "300.1.1.1");
    EXPECT_FALSE(address->is_valid());
}

}  // namespace
