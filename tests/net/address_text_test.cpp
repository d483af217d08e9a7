/*
 * Checks the text routines that recognise, read and write IPX, IPv4 and IPv6 addresses without a
 * service object. Tables pair each text with its verdict and, for the IP forms, the bytes expected
 * in text order. The IPX test also writes the bytes back to text, and a last test covers the
 * lowering of hex letters.
 */
#include "net/address_text.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* text;
    bool valid;
};

// The valid form is exactly 21 characters: 8 hex digits, a colon and 12 hex digits. Signs and
// blanks are refused even when the length is right, as in "+000000a:001122334455".
TEST(AddressText, IpxForm) {
    const TextCase cases[] = {
        {"0000000a:001122334455", true},
        {"0000000A:00112233445A", true},
        {"00000000:000000000000", true},  // zero network number is an ordinary number
        {"ffffffff:ffffffffffff", true},
        {"0000000a:00112233445", false},   // 20 characters
        {"0000000a:0011223344556", false}, // 22 characters
        {"0000000a-001122334455", false},
        {"0000000g:001122334455", false},
        {"+000000a:001122334455", false},
        {" 000000a:001122334455", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NLucAddressText::is_ipx(c.text), c.valid) << (c.text ? c.text : "(null)");
    }
}

TEST(AddressText, IpxBytesRoundTripInTextOrder) {
    std::uint8_t network[4];
    std::uint8_t node[6];
    NLucAddressText::read_ipx("0102a0FF:00112233445A", network, node);
    const std::uint8_t want_network[4] = {0x01, 0x02, 0xa0, 0xff};
    const std::uint8_t want_node[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x5a};
    EXPECT_EQ(std::memcmp(network, want_network, 4), 0);
    EXPECT_EQ(std::memcmp(node, want_node, 6), 0);
    // Room for the 21 characters and the closing zero.
    char text[22];
    NLucAddressText::write_ipx(network, node, text);
    EXPECT_STREQ(text, "0102a0ff:00112233445a");

    // An unreadable text never fails: what does not scan stays zero.
    NLucAddressText::read_ipx("12zz", network, node);
    const std::uint8_t zero[6] = {};
    // Only "12" scans as a byte. The other nine bytes must be cleared, since both arrays still
    // hold the previous address.
    EXPECT_EQ(network[0], 0x12);
    EXPECT_EQ(std::memcmp(network + 1, zero, 3), 0);
    EXPECT_EQ(std::memcmp(node, zero, 6), 0);
}

TEST(AddressText, Ipv4DottedDecimal) {
    struct Case {
        const char* text;
        bool valid;
        std::uint8_t bytes[4];
    } const cases[] = {
        {"192.168.1.10", true, {192, 168, 1, 10}},
        {"255.255.255.255", true, {255, 255, 255, 255}},
        {"010.000.000.001", true, {10, 0, 0, 1}},  // leading zeros are decimal
        {"0.0.0.0", true, {0, 0, 0, 0}},
        {"256.1.1.1", false, {}},
        {"1.2.3.4x", false, {}},
        {"1.2.3", false, {}},
        {"1.2.3.4.5", false, {}},
        {"1..2.3", false, {}},
        {" 1.2.3.4", false, {}},
        {"+1.2.3.4", false, {}},
        {"1.2.3.99999999999", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        std::uint8_t bytes[4] = {};
        // A wrong verdict ends the whole test here, so the rows after it are not tried.
        ASSERT_EQ(NLucAddressText::read_ipv4(c.text, bytes), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(std::memcmp(bytes, c.bytes, 4), 0) << c.text;
        }
    }
}

// "::" fills the groups missing from eight and must stand for at least one. "1:2:3::6:7:8" writes
// six groups, so two zero groups go in; "1:2:3:4::5:6:7:8" already has eight and is refused.
TEST(AddressText, Ipv6Groups) {
    struct Case {
        const char* text;
        bool valid;
        const char* hex;  // expected 16 bytes as 32 hex digits
    } const cases[] = {
        {"ff02::1", true, "ff020000000000000000000000000001"},
        {"FF02:0:0:0:0:0:0:1", true, "ff020000000000000000000000000001"},
        {"::", true, "00000000000000000000000000000000"},
        {"::1", true, "00000000000000000000000000000001"},
        {"fe80::", true, "fe800000000000000000000000000000"},
        {"1:2:3:4:5:6:7:8", true, "00010002000300040005000600070008"},
        {"1:2:3::6:7:8", true, "00010002000300000000000600070008"},
        {"1:2:3:4:5:6:7", false, nullptr},       // seven groups
        {"1:2:3:4:5:6:7:8:9", false, nullptr},   // nine groups
        {"1:2:3:4::5:6:7:8", false, nullptr},    // "::" standing for nothing
        {"1::2::3", false, nullptr},
        {"12345::1", false, nullptr},
        {":1:2:3:4:5:6:7", false, nullptr},
        {"1:2:3:4:5:6:7:", false, nullptr},
        {"ff02::1%2", false, nullptr},
        {"::ffff:1.2.3.4", false, nullptr},
        {"", false, nullptr},
        {nullptr, false, nullptr},
    };
    for (const auto& c : cases) {
        std::uint8_t bytes[16] = {};
        ASSERT_EQ(NLucAddressText::read_ipv6_groups(c.text, bytes), c.valid) << (c.text ? c.text : "(null)");
        if (!c.valid) continue;
        char hex[33];
        // Each call writes two digits and a zero that the next call overwrites. The last one, at
        // offset 30, ends the string at index 32, the final element of hex.
        for (int i = 0; i < 16; ++i) std::snprintf(hex + i * 2, 3, "%02x", bytes[i]);
        EXPECT_STREQ(hex, c.hex) << c.text;
    }
}

TEST(AddressText, OnlyHexLettersAreLowered) {
    const std::string in = "ABCDEFGZaf09:.";
    std::string out;
    for (char c : in) out += NLucAddressText::lower_hex_letter(c);
    // A to F are lowered, while G and Z keep their case because they are not hex digits.
    EXPECT_EQ(out, "abcdefGZaf09:.");
}

}  // namespace
