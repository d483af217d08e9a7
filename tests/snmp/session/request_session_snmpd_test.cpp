// Round trips against a real Net-SNMP agent on loopback.
#include <gtest/gtest.h>

#include <memory>

#include "session_test_util.h"
#include "snmp/session/session_dispatcher.h"
#include "support/process_ids.h"
#include "support/snmpd_agent.h"

using namespace session_test;
using zil_test::SnmpdAgent;

namespace {

constexpr const char* kSysDescr = "1.3.6.1.2.1.1.1.0";
constexpr const char* kSysObjectId = "1.3.6.1.2.1.1.2.0";
constexpr const char* kMissing = "1.3.6.1.2.1.1.99.0";

// Copies the text into a std::string because the buffer is released when this function returns.
// The length is passed along, so a zero byte inside the text does not cut it short. A missing
// buffer gives an empty string, but `value` itself must not be null.
std::string text_of(const ILusValue* value) {
    Owned<ILusBuffer> text(value->to_text());
    return text != nullptr && text->data() != nullptr ? std::string(text->data(), text->length()) : "";
}

// One agent serves the whole suite, while each test gets a new dispatcher. Whatever a test writes
// with a SET therefore stays in the agent for the tests that run after it.
class SnmpdSession : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_agent = new SnmpdAgent(); }
    static void TearDownTestSuite() {
        delete s_agent;
        s_agent = nullptr;
    }
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, so no test runs without an agent or
        // with a null dispatcher_.
        ASSERT_TRUE(s_agent->ok()) << "snmpd did not start: " << s_agent->error();
        dispatcher_.reset(create_session_dispatcher());
    }

    Target target(std::int32_t version, const char* community = "public") {
        TargetSpec conf;
        conf.port = s_agent->port();
        conf.version = version;
        conf.community = community;
        // One second per attempt and one retry: a lost or slow answer is asked for once more
        // before a test fails.
        conf.timeout_ms = 1000;
        conf.retries = 1;
        return community_target(conf);
    }

    static SnmpdAgent* s_agent;
    Owned<SessionDispatcher> dispatcher_;
};

SnmpdAgent* SnmpdSession::s_agent = nullptr;

TEST_F(SnmpdSession, GetAnswersIntoTheSamePduAndTarget) {
    for (std::int32_t version : {ILusSnmpTarget::VERSION_1, ILusSnmpTarget::VERSION_2C}) {
        SCOPED_TRACE(version);
        Target t = target(version);
        Pdu pdu = request(ILusPdu::PDU_GET, {kSysObjectId});
        ASSERT_EQ(dispatcher_->send_sync(pdu.get(), t.get()), 0);
        // The reply is written over the request: the PDU built as a GET now has the response type,
        // and its single binding holds the agent's value.
        EXPECT_EQ(pdu->get_type(), ILusPdu::PDU_RESPONSE);
        EXPECT_EQ(pdu->get_error_status(), 0);
        ASSERT_EQ(binding_count(pdu.get()), 1u);
        EXPECT_EQ(oid_at(pdu.get(), 0), kSysObjectId);
        EXPECT_EQ(value_at(pdu.get(), 0)->get_syntax(), ILusValue::SYNTAX_OID);
        EXPECT_EQ(text_of(value_at(pdu.get(), 0)), zil_test::kPrinterFamilyOid);
        EXPECT_EQ(statuses(pdu.get()), std::vector<std::int32_t>{0});
        ASSERT_NE(t->get_address(), nullptr);
        EXPECT_STREQ(t->get_address()->get_address_text(), "127.0.0.1");
        EXPECT_EQ(t->get_address()->get_port(), s_agent->port());
    }
}

TEST_F(SnmpdSession, GetNextAndPacketForm) {
    Owned<ILusSnmpPacket> packet(lus_create_packet());
    // release() ends the test's own hold on the PDU and the target, leaving them to the packet.
    // That is why the checks below read both back through the packet.
    packet->set_pdu(request(ILusPdu::PDU_GETNEXT, {"1.3.6.1.2.1.1.1"}).release());
    packet->set_target(target(ILusSnmpTarget::VERSION_2C).release());
    ASSERT_EQ(dispatcher_->send_sync(packet.get()), 0);
    ASSERT_NE(packet->get_pdu(), nullptr);
    ASSERT_NE(packet->get_target(), nullptr);
    // The request named the object without its instance, and GETNEXT returns the first OID after
    // the one asked for, so 1.3.6.1.2.1.1.1 leads to 1.3.6.1.2.1.1.1.0.
    EXPECT_EQ(oid_at(packet->get_pdu(), 0), kSysDescr);
    EXPECT_EQ(value_at(packet->get_pdu(), 0)->get_syntax(), ILusValue::SYNTAX_OCTETS);
}

TEST_F(SnmpdSession, SetThenGetReadsTheNewValue) {
    // The process id makes the text particular to this run, so a value left from another run would
    // not match.
    const std::string location = "bench " + std::to_string(zil_test::current_process_id());
    Target writer = target(ILusSnmpTarget::VERSION_2C, "private");
    Pdu set = request(ILusPdu::PDU_SET, {SnmpdAgent::kWritableOid},
                      lus_create_value_text(location.c_str(), ILusValue::SYNTAX_OCTETS));
    ASSERT_EQ(dispatcher_->send_sync(set.get(), writer.get()), 0);
    EXPECT_EQ(set->get_type(), ILusPdu::PDU_RESPONSE);
    EXPECT_EQ(set->get_error_status(), 0);

    // The value is read back with a new PDU, another community and another version, so the text
    // can only have come from the agent and not from the PDU that carried the SET.
    Target reader = target(ILusSnmpTarget::VERSION_1);
    Pdu get = request(ILusPdu::PDU_GET, {SnmpdAgent::kWritableOid});
    ASSERT_EQ(dispatcher_->send_sync(get.get(), reader.get()), 0);
    EXPECT_EQ(text_of(value_at(get.get(), 0)), location);
}

// An SNMPv1 GET with a missing object: the request succeeds, the error sits in
// the PDU header and in the per-binding statuses.
TEST_F(SnmpdSession, NoSuchNameIsDecodedNotFailed) {
    Target t = target(ILusSnmpTarget::VERSION_1);
    Pdu pdu = request(ILusPdu::PDU_GET, {kSysDescr, kMissing, kSysObjectId});
    ASSERT_EQ(dispatcher_->send_sync(pdu.get(), t.get()), 0);
    EXPECT_EQ(pdu->get_type(), ILusPdu::PDU_RESPONSE);
    EXPECT_EQ(pdu->get_error_status(), 2);
    // The error index counts from 1, so 2 means kMissing, which is at position 1 of the statuses
    // below. In SNMPv1 one bad binding fails the whole request, so its neighbours get 100 and not
    // the 0 of an answered binding.
    EXPECT_EQ(pdu->get_error_index(), 2);
    EXPECT_EQ(statuses(pdu.get()), (std::vector<std::int32_t>{100, 2, 100}));
}

// Each request of one dispatcher carries its own new id.
TEST_F(SnmpdSession, EveryRequestGetsANewId) {
    Target t = target(ILusSnmpTarget::VERSION_2C);
    Pdu first = request(ILusPdu::PDU_GET, {kSysObjectId});
    Pdu second = request(ILusPdu::PDU_GET, {kSysObjectId});
    ASSERT_EQ(dispatcher_->send_sync(first.get(), t.get()), 0);
    ASSERT_EQ(dispatcher_->send_sync(second.get(), t.get()), 0);
    // The comparison is unsigned so that adding 1 to the largest signed id wraps instead of
    // overflowing. The exact step of 1 holds only while nothing else in the process takes an id
    // between the two sends.
    EXPECT_EQ(static_cast<std::uint32_t>(second->get_request_id()),
              static_cast<std::uint32_t>(first->get_request_id()) + 1);
}

}  // namespace
