/*
 * Runs the same address checks against the IPv4-only and the IPv6-capable service, chosen by the
 * bool test parameter. Each test gets a new service from SetUp and compares statuses and output
 * values with what that variant should answer. The variants differ mainly in IPv6 texts and in the
 * failure status, -7 for the first and -1 for the second. A separate test covers the shared
 * service and the free functions.
 */
#include "net/address_service.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "net/socket_api.h"

namespace {

using P = ILucNetworkAddress::EProtocol;

// Both variants are exercised side by side; the IPv6-capable one needs the
// platform's name functions.
class AddressServiceTest : public ::testing::TestWithParam<bool> {
protected:
    // A failed assertion here keeps the test body from running, so the bodies use m_service
    // without checking it.
    void SetUp() override {
        if (GetParam()) {
            ASSERT_TRUE(NLucSocketAPI::has_ipv6_api()) << "no name functions: the socket library did not load";
        }
        m_service.reset(GetParam() ? luc_create_ipv6_address_service() : luc_create_ipv4_address_service());
        ASSERT_NE(m_service, nullptr);
    }
    bool ipv6() const { return GetParam(); }
    std::unique_ptr<CLucAddressService> m_service;
};

// Each row holds the status and protocol for both variants. For example, "ff02::1" gives -7 and no
// protocol on the IPv4-only one, but 0 and UDP6 on the other.
TEST_P(AddressServiceTest, RecognisesProtocols) {
    struct Case {
        const char* text;
        std::int32_t v4_status;
        P v4_protocol;
        std::int32_t v6_status;
        P v6_protocol;
    } const cases[] = {
        {"192.168.1.10", 0, P::PROTOCOL_UDP, 0, P::PROTOCOL_UDP},
        {"255.255.255.255", 0, P::PROTOCOL_UDP, 0, P::PROTOCOL_UDP},
        {"010.000.000.001", 0, P::PROTOCOL_UDP, 0, P::PROTOCOL_UDP},
        {"0000000A:00112233445A", 0, P::PROTOCOL_IPX, 0, P::PROTOCOL_IPX},
        {"00000000:000000000000", 0, P::PROTOCOL_IPX, 0, P::PROTOCOL_IPX},
        {"ff02::1", -7, P::PROTOCOL_NONE, 0, P::PROTOCOL_UDP6},
        {"fe80::1%1", -7, P::PROTOCOL_NONE, 0, P::PROTOCOL_UDP6},
        {"256.1.1.1", -7, P::PROTOCOL_NONE, -1, P::PROTOCOL_NONE},
        {"1.2.3.4x", -7, P::PROTOCOL_NONE, -1, P::PROTOCOL_NONE},
        {"localhost", -7, P::PROTOCOL_NONE, -1, P::PROTOCOL_NONE},  // names are never looked up
        {"", -7, P::PROTOCOL_NONE, -1, P::PROTOCOL_NONE},
    };
    for (const auto& c : cases) {
        // Starts as UDP so that a row expecting PROTOCOL_NONE passes only if the failing call
        // really wrote it.
        P protocol = P::PROTOCOL_UDP;
        std::int32_t status = m_service->protocol(c.text, &protocol);
        EXPECT_EQ(status, ipv6() ? c.v6_status : c.v4_status) << c.text;
        EXPECT_EQ(protocol, ipv6() ? c.v6_protocol : c.v4_protocol) << c.text;
        // Seeded with the opposite of the expected answer, so a flag left unwritten fails the
        // check below.
        bool valid = !(status == 0 && protocol != P::PROTOCOL_NONE);
        // The call returns 0 even for an unrecognised text; the verdict is in the flag alone.
        EXPECT_EQ(m_service->is_valid(c.text, &valid), 0);
        EXPECT_EQ(valid, status == 0 && protocol != P::PROTOCOL_NONE) << c.text;
    }
    P protocol;
    EXPECT_EQ(m_service->protocol(nullptr, &protocol), -2);
    EXPECT_EQ(m_service->protocol("1.2.3.4", nullptr), -2);
}

TEST_P(AddressServiceTest, CanonicalTextAndEquality) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } const cases[] = {
        {"10.0.0.1", "10.0.0.1", true},
        {"10.0.0.1", "10.0.0.2", false},
        {"0000000a:001122334455", "0000000a:001122334455", true},
        {"0000000a:001122334455", "0000000b:001122334455", false},
    };
    bool equal_zeros = false;
    for (const auto& c : cases) {
        bool equal = !c.equal;
        EXPECT_EQ(m_service->equal(c.a, c.b, &equal), 0) << c.a << " " << c.b;
        EXPECT_EQ(equal, c.equal) << c.a << " " << c.b;
    }
    CLucByteString canonical;
    ASSERT_EQ(m_service->parse("192.168.1.10", &canonical), 0);
    EXPECT_EQ(canonical, "192.168.1.10");
    if (!ipv6()) {
        // Leading zeros are decimal here; the capable variant reads numbers as
        // the platform's numeric parser does.
        EXPECT_EQ(m_service->equal("010.000.000.001", "10.0.0.1", &equal_zeros), 0);
        EXPECT_TRUE(equal_zeros);
    }
    bool equal = true;
    // The second text does not parse, so the variant's own failure status comes back and the flag,
    // true before the call, is set to false.
    EXPECT_EQ(m_service->equal("10.0.0.1", "300.0.0.1", &equal), ipv6() ? -1 : -7);
    EXPECT_FALSE(equal);
    EXPECT_EQ(m_service->equal("10.0.0.1", "10.0.0.1", nullptr), -2);
    EXPECT_EQ(m_service->parse(nullptr, &canonical), -2);
}

TEST_P(AddressServiceTest, Ipv6TextsOnlyOnTheCapableVariant) {
    CLucByteString a;
    CLucByteString b;
    if (!ipv6()) {
        // Without IPv6 support the text is refused outright, and the rest of the test does not
        // apply.
        EXPECT_EQ(m_service->parse("ff02::1", &a), -7);
        return;
    }
    // Two spellings of one address must give one text: letters are lowered, leading zeros dropped
    // and the zero groups folded, so "FF02:0000::0001" becomes "ff02::1".
    ASSERT_EQ(m_service->parse("FF02:0000::0001", &a), 0);
    ASSERT_EQ(m_service->parse("ff02::1", &b), 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, "ff02::1");
    // Each operation balances its own start of the socket library.
    EXPECT_EQ(NLucPlatform::startup_count(), 0);
}

// The generator turns the parameter into the test name's suffix: false gives Ipv4Only, true gives
// Ipv6Capable.
INSTANTIATE_TEST_SUITE_P(Variants, AddressServiceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Ipv6Capable") : std::string("Ipv4Only");
                         });

TEST(AddressServiceSingleton, ChosenByTheSocketLibrary) {
    CLucAddressService* service = luc_address_service();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service, luc_address_service());
    // The shared service must be of the variant that the loaded socket library can serve.
    EXPECT_EQ(service->supports_ipv6(), NLucSocketAPI::has_ipv6_api());
    ILucNetworkAddress::EProtocol protocol;
    EXPECT_EQ(luc_address_protocol("0000000a:001122334455", &protocol), 0);
    EXPECT_EQ(protocol, ILucNetworkAddress::PROTOCOL_IPX);
    bool equal = false;
    EXPECT_EQ(luc_address_equal("10.0.0.1", "10.0.0.1", &equal), 0);
    EXPECT_TRUE(equal);
}

}  // namespace
