// Targets built for a request: kind, version and message size cap.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "components/request_parts.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"

namespace {

// Drives CLucRequestParts through init() and reads back the target it built through
// current_target(). A parameterised table checks the message size for each transport, and the
// plain tests check which kind of target a version number gives and what happens to names that are
// too long. Each case uses a fresh CLucRequestParts, so no setting carries over from one to the
// next.
struct CapCase {
    ILucNetworkAddress::EProtocol protocol;
    const char* address;
    unsigned requested;
    std::size_t expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of CapCase;
// without it a failing case would be shown as raw bytes.
void PrintTo(const CapCase& c, std::ostream* os) { *os << c.address << " max " << c.requested; }

class MessageSizeCap : public ::testing::TestWithParam<CapCase> {};

TEST_P(MessageSizeCap, SmallerOfRequestAndTransportCap) {
    const CapCase& c = GetParam();
    CLucRequestParts parts;
    ASSERT_EQ(parts.init({.address = c.address,
                          .transport = c.protocol,
                          .port = 161,
                          .timeout = 100,
                          .max_message_size = c.requested}),
              0);
    // ASSERT leaves the test here on null, before the next line dereferences the target.
    ASSERT_NE(parts.current_target(), nullptr);
    EXPECT_EQ(parts.current_target()->get_max_message_size(), c.expected);
}

// A requested size of 0 means no request, so the transport cap applies: UDP gives 1400, not 0.
// Otherwise the smaller wins: 5000 becomes 1400, 600 stays 600, and on IPX 1000 becomes 546.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageSizeCap,
    ::testing::Values(CapCase{ILucNetworkAddress::PROTOCOL_UDP, "10.0.0.1", 0, 1400},
                      CapCase{ILucNetworkAddress::PROTOCOL_UDP, "10.0.0.1", 5000, 1400},
                      CapCase{ILucNetworkAddress::PROTOCOL_UDP, "10.0.0.1", 600, 600},
                      CapCase{ILucNetworkAddress::PROTOCOL_UDP6, "::1", 0, 1400},
                      CapCase{ILucNetworkAddress::PROTOCOL_IPX, "0000000a:001122334455", 0, 546},
                      CapCase{ILucNetworkAddress::PROTOCOL_IPX, "0000000a:001122334455", 1000, 546}));

TEST(RequestParts, CommunityTargetIsSnmpV1ForEveryVersionButThree) {
    // Version 2 is left out because it selects the v3 target; -1 and 5 show that out-of-range
    // numbers are accepted and also end up as version 0.
    for (int version : {-1, 0, 1, 5}) {
        CLucRequestParts parts;
        parts.set_community("reader");
        ASSERT_EQ(parts.init({.address = "10.0.0.1", .port = 161, .version = version, .timeout = 700, .retries = 3}), 0);
        ILusSnmpTarget* t = parts.current_target();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->get_kind(), ILusSnmpTarget::KIND_COMMUNITY);
        EXPECT_EQ(t->get_version(), 0) << version;
        EXPECT_EQ(t->get_timeout(), 700);
        EXPECT_EQ(t->get_retries(), 3);
        EXPECT_STREQ(t->as_community()->get_community(), "reader");
        ASSERT_NE(t->get_address(), nullptr);
        EXPECT_EQ(t->get_address()->get_port(), 161);
        ASSERT_NE(parts.pdu(), nullptr);
    }
}

TEST(RequestParts, V3TargetTakesTheParametersAndDropsALongUserName) {
    // One character over the 32 that SNMPv3 allows. The name is declared outside the loop because
    // cases keeps a bare pointer into it.
    const std::string long_name(33, 'u');
    struct {
        const char* user;
        const char* kept;
    } cases[] = {{"alice", "alice"}, {long_name.c_str(), ""}};
    for (const auto& c : cases) {
        CLucRequestParts parts;
        const LucV3Params p{c.user, 2, 1, 2, "authphrase", "privphrase", "ctx"};
        ASSERT_EQ(parts.init({.address = "::1",
                              .transport = ILucNetworkAddress::PROTOCOL_UDP6,
                              .port = 161,
                              .version = 2,
                              .v3 = p,
                              .timeout = 100}),
                  0);
        ILusSnmpTarget* t = parts.current_target();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->get_version(), 2);
        ILusV3Target* v3 = t->as_v3();
        ASSERT_NE(v3, nullptr);
        // An overlong name becomes empty rather than cut to 32, and init() still returns 0.
        EXPECT_STREQ(v3->get_security_name(), c.kept);
        EXPECT_EQ(v3->get_security_level(), 2);
        EXPECT_EQ(v3->get_priv_protocol(), 2);
        EXPECT_STREQ(v3->get_auth_pass_phrase(), "authphrase");
        EXPECT_STREQ(v3->get_context_name(), "ctx");
    }
}

TEST(RequestParts, LongCommunityIsCut) {
    CLucRequestParts parts;
    EXPECT_STREQ(parts.community(), "public");
    // The temporary string ends with this statement, so the next check reads what parts kept: the
    // first 255 of 300 characters.
    parts.set_community(std::string(300, 'c').c_str());
    EXPECT_EQ(std::string(parts.community()), std::string(255, 'c'));
}

}  // namespace
