// SNMPv3 discovery in a private test network: the engine-ID probe goes to
// the IPv4 limited broadcast or the IPv6 all-nodes group, then the request to
// every engine found. Member 0 is the manager; member 1 knows the user,
// member 2 knows it with another pass phrase (authentication fails there).
#include <set>

#include <gtest/gtest.h>

#include "snmp/session/session_util.h"
#include "snmp/session/v3_test_util.h"
#include "support/netns.h"

namespace {

using namespace v3_test;

// Network and agents are created once and shared by the tests of the suite through the static
// members. A setup failure is recorded in s_setup, which SetUp() consults before each test. The
// tests do their work through discover() and then examine the list it returns.
class V3Discovery : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Drops the result of an earlier run in the same process, for instance under
        // --gtest_repeat.
        s_setup = {};
        s_net = new zil_test::TestNetwork(3);
        if (!s_setup.require(*s_net, "test network")) return;
        V3User other = user();
        // The name stays "shaaes" and only the phrases differ, so this agent knows the user but
        // fails to authenticate the request.
        other.auth_pass = "another-auth-phrase";
        other.priv_pass = "another-priv-phrase";
        const V3User users[] = {user(), other};
        // Agent i runs in member i + 1 because member 0 is the manager: s_agents[0] accepts the
        // user and s_agents[1] refuses it.
        for (int i = 0; i < 2; ++i) {
            auto options = zil_test::SnmpdAgent::Options::everywhere_in(s_net->name(i + 1));
            options.extra_config = zil_test::snmpd_v3_config({users[i]});
            // Stored before it is checked, so that TearDownTestSuite() also receives an agent that
            // did not start.
            s_agents[i] = new zil_test::SnmpdAgent(options);
            if (!s_setup.require(*s_agents[i], "snmpd in namespace")) return;
        }
    }
    static void TearDownTestSuite() { zil_test::stop_suite_network(s_agents, s_net); }
    void SetUp() override {
        ZIL_REQUIRE_NETNS(s_setup);
    }

    static const V3User& user() { return user_named("shaaes"); }

    // Runs the broadcast from member 0; the result and the list.
    std::int32_t discover(const std::string& destination, std::uint16_t port, std::int32_t timeout_ms,
                          std::int32_t retries, PacketList* list) {
        // Must come before the session: what the session opens then belongs to member 0's
        // namespace, and the session is destroyed before the scope ends.
        zil_test::NetnsScope inside(s_net->name(0));
        // EXPECT instead of ASSERT, since ASSERT returns without a value and this method has to
        // return one.
        EXPECT_TRUE(inside.ok()) << inside.error();
        Session session = v3_session();
        V3Spec conf;
        conf.host = destination;
        conf.port = port;
        conf.timeout_ms = timeout_ms;
        conf.retries = retries;
        Target target = v3_target(user(), conf);
        Pdu pdu = request(ILusPdu::PDU_GET, {"1.3.6.1.2.1.1.2.0"});
        pdu->set_request_id(77);
        ILusSnmpPacketList* raw = nullptr;
        const std::int32_t result = session->send_broad_cast_sync(pdu.get(), target.get(), &raw);
        // The caller's PacketList takes the raw list over whatever the result was, so nothing
        // leaks when a test stops early.
        list->reset(raw);
        // The caller's objects are only cloned.
        EXPECT_EQ(binding_count(pdu.get()), 1u);
        EXPECT_EQ(value_at(pdu.get(), 0)->get_syntax(), ILusValue::SYNTAX_NULL);
        EXPECT_STREQ(target->get_address()->get_address_text(), destination.c_str());
        // Still empty: the engine IDs that were found appear in the targets of the returned
        // packets, not in the caller's target.
        EXPECT_EQ(target->as_v3()->get_engine_id()->length(), 0u);
        return result;
    }

    static zil_test::TestNetwork* s_net;
    static zil_test::SnmpdAgent* s_agents[2];
    static zil_test::SuiteSetup s_setup;
};

zil_test::TestNetwork* V3Discovery::s_net = nullptr;
zil_test::SnmpdAgent* V3Discovery::s_agents[2] = {};
zil_test::SuiteSetup V3Discovery::s_setup;

TEST_F(V3Discovery, OnlyTheEngineThatAuthenticatesAnswers) {
    struct Case {
        const char* destination;
        std::string expected;
    };
    const Case cases[] = {
        {"255.255.255.255", zil_test::TestNetwork::ipv4(1)},
        {"ff02::1", zil_test::TestNetwork::ipv6_link_local(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        PacketList list;
        ASSERT_EQ(discover(c.destination, 161, 500, 1, &list), 0);
        ASSERT_NE(list, nullptr);
        auto found = packets(list.get());
        // One packet although two engines get the request: a refusal adds no entry to the list.
        ASSERT_EQ(found.size(), 1u);
        ILusSnmpTarget* target = found[0]->get_target();
        ILusPdu* pdu = found[0]->get_pdu();
        ASSERT_NE(target, nullptr);
        ASSERT_NE(pdu, nullptr);
        const std::string source = target->get_address()->get_address_text();
        // A link-local address may carry its interface after a '%', which is cut off here. Without
        // one, find() returns npos and substr() keeps the whole text.
        EXPECT_EQ(source.substr(0, source.find('%')), c.expected);
        EXPECT_EQ(target->get_version(), ILusSnmpTarget::VERSION_3);
        EXPECT_GT(target->as_v3()->get_engine_id()->length(), 0u);
        EXPECT_EQ(pdu->get_type(), ILusPdu::PDU_RESPONSE);
        EXPECT_EQ(text_of_value(value_at(pdu, 0)), zil_test::kPrinterFamilyOid);
    }
    // The second engine was found and asked too: it refused the user.
    EXPECT_NE(s_agents[1]->log().find("Authentication failed for shaaes"), std::string::npos) << s_agents[1]->log();
}

TEST_F(V3Discovery, NoEngineGivesAnEmptyListAfterTheTimeOuts) {
    PacketList list;
    const std::int64_t start = lus_session::tick_ms();
    // No agent answers on port 1161. That is not an error: the result is 0 with a list that exists
    // but is empty.
    ASSERT_EQ(discover("255.255.255.255", 1161, 300, 1, &list), 0);
    const std::int64_t elapsed = lus_session::tick_ms() - start;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 0u);
    // One attempt and one retry make 2 * 300 = 600 ms; the limit of 550 leaves 50 ms for timer
    // inaccuracy.
    EXPECT_GE(elapsed, 550);  // two listening periods of 300 ms
}

}  // namespace
