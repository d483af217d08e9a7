// Single requests and splitting against scripted, misbehaving agents.
#include <gtest/gtest.h>

#include "session_test_util.h"
#include "snmp/session/request_session.h"
#include "support/netns.h"
#include "support/scripted_agent.h"

using namespace session_test;
using zil_test::ScriptedAgent;

namespace {

constexpr const char* kSysObjectId = "1.3.6.1.2.1.1.2.0";

// OIDs 1.3.6.1.4.1.99999.1.1 .. .n; the scripted agent answers each with
// INTEGER = its last arc, so order and completeness are easy to check.
std::vector<std::string> numbered_oids(int n) {
    std::vector<std::string> oids;
    for (int i = 1; i <= n; ++i) oids.push_back("1.3.6.1.4.1.99999.1." + std::to_string(i));
    return oids;
}

void expect_numbered_reply(const ILusPdu* pdu, int n) {
    ASSERT_EQ(binding_count(pdu), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(oid_at(pdu, i), "1.3.6.1.4.1.99999.1." + std::to_string(i + 1));
        ASSERT_NE(value_at(pdu, i), nullptr);
        EXPECT_EQ(value_at(pdu, i)->get_syntax(), ILusValue::SYNTAX_INTEGER);
        EXPECT_EQ(value_at(pdu, i)->get_int32(), i + 1);
    }
}

ScriptedAgent::Options behaviour(const char* name, int max_bindings = 4) {
    ScriptedAgent::Options o;
    o.behaviour = name;
    o.max_bindings = max_bindings;
    return o;
}

class ScriptedSession : public ::testing::Test {
protected:
    void start(const ScriptedAgent::Options& options) {
        agent_ = std::make_unique<ScriptedAgent>(options);
        ASSERT_TRUE(agent_->ok()) << agent_->error();
        session_.reset(lus_create_request_session());
        ASSERT_NE(session_, nullptr);
    }
    Target target(std::int32_t timeout_ms = 300, std::int32_t retries = 0, std::size_t max_size = 1400) {
        return local_target(agent_->port(), timeout_ms, retries, max_size);
    }

    std::unique_ptr<ScriptedAgent> agent_;
    Session session_;
};

TEST_F(ScriptedSession, ReplyWithAnotherIdIsDroppedAndTheRightOneAccepted) {
    start(behaviour("other-id"));
    Target t = target();
    Pdu pdu = request(ILusPdu::PDU_GET, {kSysObjectId});
    ASSERT_EQ(session_->send_sync(pdu.get(), t.get()), 0);
    EXPECT_EQ(pdu->get_type(), ILusPdu::PDU_RESPONSE);
    EXPECT_EQ(value_at(pdu.get(), 0)->get_syntax(), ILusValue::SYNTAX_OID);
    EXPECT_EQ(agent_->counter("received"), 1);
    EXPECT_EQ(agent_->counter("replies"), 2);
}

// Failures of one request: no reply is ever accepted, so no success.
TEST_F(ScriptedSession, RequestsWithoutAnAcceptableReplyFail) {
    struct Case {
        const char* behaviour;
        std::int32_t timeout_ms;
        std::int32_t retries;
        std::int32_t expected;
        long attempts;  // requests the agent saw
    };
    const Case cases[] = {
        {"silent", 150, 2, -203, 3},         // same datagram three times
        {"other-id-only", 150, 0, -203, 1},  // dropped, waited out
        {"garbage", 150, 1, -203, 2},        // undecodable header: dropped
        {"big-reply", 300, 2, -204, 1},      // the reply itself longer than 2048 bytes ends it at once
        {"silent", 0, 3, -203, 0},           // no time-out: nothing to wait for
        {"silent", -1, 3, -203, 0},
        {"silent", 150, -1, -203, 1},        // negative retries: one attempt
        {"silent", 150, -7, -203, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.behaviour) + " timeout " + std::to_string(c.timeout_ms) + " retries " +
                     std::to_string(c.retries));
        start(behaviour(c.behaviour));
        Target t = target(c.timeout_ms, c.retries);
        Pdu pdu = request(ILusPdu::PDU_GET, {kSysObjectId});
        EXPECT_EQ(session_->send_sync(pdu.get(), t.get()), c.expected);
        EXPECT_EQ(agent_->counter("received"), c.attempts);
        if (c.attempts > 0) {
            EXPECT_EQ(agent_->counter("last_request_id"), pdu->get_request_id());
        }
        EXPECT_NE(pdu->get_type(), ILusPdu::PDU_RESPONSE);
        ASSERT_NE(t->get_address(), nullptr);
        EXPECT_EQ(t->get_address()->get_port(), agent_->port());
    }
}

TEST_F(ScriptedSession, UndecodableReplyBeforeTheRightOneIsSkipped) {
    start(behaviour("garbage-then-good"));
    Target t = target();
    Pdu pdu = request(ILusPdu::PDU_GET, {kSysObjectId});
    EXPECT_EQ(session_->send_sync(pdu.get(), t.get()), 0);
    EXPECT_EQ(pdu->get_type(), ILusPdu::PDU_RESPONSE);
}

// tooBig for more than 4 bindings: 10 -> 5 + 5, each 5 -> 3 + 2.
TEST_F(ScriptedSession, TooBigSplitsToAnyDepthAndMergesInOrder) {
    start(behaviour("toobig", 4));
    Target t = target();
    Pdu pdu = request(ILusPdu::PDU_GET, numbered_oids(10));
    ASSERT_EQ(session_->send_sync(pdu.get(), t.get()), 0);
    EXPECT_EQ(agent_->sizes(), (std::vector<int>{10, 5, 3, 2, 5, 3, 2}));
    EXPECT_EQ(pdu->get_type(), ILusPdu::PDU_RESPONSE);
    EXPECT_EQ(pdu->get_error_status(), 0);
    EXPECT_EQ(pdu->get_error_index(), 0);
    expect_numbered_reply(pdu.get(), 10);
    EXPECT_EQ(statuses(pdu.get()), std::vector<std::int32_t>(10, 0));
}

// 10 bindings of 16 bytes; 79 bytes hold only 4 of them: ceil(10 / 4) = 3
// fragments (4, 3, 3). A fragment of 4 fits its bindings but not its header,
// so it is halved; 3 bindings fit with the header.
TEST_F(ScriptedSession, OversizedRequestIsSplitByTheEncodersCount) {
    start(behaviour("normal"));
    Target t = target(300, 0, 79);
    Pdu pdu = request(ILusPdu::PDU_GET, numbered_oids(10));
    ASSERT_EQ(session_->send_sync(pdu.get(), t.get()), 0);
    EXPECT_EQ(agent_->sizes(), (std::vector<int>{2, 2, 3, 3}));
    expect_numbered_reply(pdu.get(), 10);
}

// 8 bindings -> 4 + 4; the second fragment answers noSuchName at its index 1,
// which is binding 5 of the whole request.
TEST_F(ScriptedSession, ErrorOfTheSecondFragmentKeepsItsPlace) {
    start(behaviour("second-fragment-error", 4));
    Target t = target();
    Pdu pdu = request(ILusPdu::PDU_GET, numbered_oids(8));
    ASSERT_EQ(session_->send_sync(pdu.get(), t.get()), 0);
    EXPECT_EQ(agent_->sizes(), (std::vector<int>{8, 4, 4}));
    EXPECT_EQ(pdu->get_type(), ILusPdu::PDU_RESPONSE);
    EXPECT_EQ(pdu->get_error_status(), 2);
    EXPECT_EQ(pdu->get_error_index(), 5);
    EXPECT_EQ(statuses(pdu.get()), (std::vector<std::int32_t>{0, 0, 0, 0, 2, 100, 100, 100}));
    ASSERT_EQ(binding_count(pdu.get()), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(oid_at(pdu.get(), i), "1.3.6.1.4.1.99999.1." + std::to_string(i + 1));
}

// With 10 bindings both halves are split again and both second fragments
// fail; the first error found (binding 4) stays.
TEST_F(ScriptedSession, FirstFragmentErrorIsNotReplacedByALaterOne) {
    start(behaviour("second-fragment-error", 4));
    Target t = target();
    Pdu pdu = request(ILusPdu::PDU_GET, numbered_oids(10));
    ASSERT_EQ(session_->send_sync(pdu.get(), t.get()), 0);
    EXPECT_EQ(agent_->counter("fragment_errors"), 2);
    EXPECT_EQ(pdu->get_error_status(), 2);
    EXPECT_EQ(pdu->get_error_index(), 4);
    EXPECT_EQ(binding_count(pdu.get()), 10u);
}

TEST_F(ScriptedSession, SingleBindingAnsweredTooBigCannotBeSplit) {
    start(behaviour("toobig", 0));
    Target t = target();
    Pdu pdu = request(ILusPdu::PDU_GET, {kSysObjectId});
    EXPECT_EQ(session_->send_sync(pdu.get(), t.get()), -212);
    ASSERT_EQ(binding_count(pdu.get()), 1u);
    EXPECT_EQ(oid_at(pdu.get(), 0), kSysObjectId);
}

// A fragment that fails ends the whole request; the caller's PDU still holds
// all its bindings, in order (3 -> 2 + 1 -> 1 + 1, and a single binding
// answered tooBig cannot be split).
TEST_F(ScriptedSession, FailedFragmentLeavesTheBindingsWithTheCaller) {
    start(behaviour("toobig", 0));  // tooBig even for single bindings
    Target t = target();
    Pdu split = request(ILusPdu::PDU_GET, numbered_oids(3));
    EXPECT_EQ(session_->send_sync(split.get(), t.get()), -212);
    ASSERT_EQ(binding_count(split.get()), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(oid_at(split.get(), i), "1.3.6.1.4.1.99999.1." + std::to_string(i + 1));
}

// Only the peer asked may answer, with a Response of the request's version
// and community. Each forged datagram carries the request's id and comes
// before the real reply; it must neither be taken nor end the request (an
// oversized one included), and the target keeps the agent's address.
TEST_F(ScriptedSession, ForgedRepliesAreDroppedAndTheRealOneIsTaken) {
    struct Case {
        const char* behaviour;
        const char* host;
        std::int32_t version;
    };
    const Case cases[] = {
        {"forged-port", "127.0.0.1", ILusSnmpTarget::VERSION_1},
        {"forged-port", "::1", ILusSnmpTarget::VERSION_2C},
        {"forged-community", "127.0.0.1", ILusSnmpTarget::VERSION_1},
        {"forged-version", "127.0.0.1", ILusSnmpTarget::VERSION_1},   // v2c answer to a v1 request
        {"forged-version", "127.0.0.1", ILusSnmpTarget::VERSION_2C},  // and the reverse
        {"forged-type", "127.0.0.1", ILusSnmpTarget::VERSION_1},      // 0xA0 with the request's id
        {"forged-big-port", "127.0.0.1", ILusSnmpTarget::VERSION_1},
        {"forged-big-id", "127.0.0.1", ILusSnmpTarget::VERSION_1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.behaviour) + " " + c.host + " version " + std::to_string(c.version));
        ScriptedAgent::Options o = behaviour(c.behaviour);
        o.address = c.host;
        start(o);
        TargetSpec conf;
        conf.host = c.host;
        conf.port = agent_->port();
        conf.version = c.version;
        Target t = community_target(conf);
        Pdu pdu = request(ILusPdu::PDU_GET, {kSysObjectId});
        ASSERT_EQ(session_->send_sync(pdu.get(), t.get()), 0);
        EXPECT_EQ(agent_->counter("replies"), 2);
        EXPECT_EQ(pdu->get_type(), ILusPdu::PDU_RESPONSE);
        ASSERT_EQ(binding_count(pdu.get()), 1u);
        EXPECT_EQ(value_at(pdu.get(), 0)->get_syntax(), ILusValue::SYNTAX_OID);  // not the forged text
        EXPECT_EQ(t->get_version(), c.version);
        EXPECT_STREQ(t->as_community()->get_community(), "public");
        EXPECT_EQ(t->get_address()->get_port(), agent_->port());
    }
}

// An agent that listens on all addresses of a private namespace, asked
// through 127.0.0.2, answers from 127.0.0.1: another address, so the answer
// is not taken and the target keeps the address it was given.
TEST_F(ScriptedSession, ReplyFromAnotherAddressIsNotTaken) {
    zil_test::Netns ns("session-src");
    ZIL_REQUIRE_NETNS(ns);
    ScriptedAgent::Options options;
    options.address = "0.0.0.0";
    options.netns = ns.name();
    start(options);
    zil_test::NetnsScope inside(ns.name());
    ASSERT_TRUE(inside.ok()) << inside.error();
    TargetSpec conf;
    conf.host = "127.0.0.2";
    conf.port = agent_->port();
    Target t = community_target(conf);
    Pdu pdu = request(ILusPdu::PDU_GET, {kSysObjectId});
    EXPECT_EQ(session_->send_sync(pdu.get(), t.get()), -203);
    EXPECT_EQ(agent_->counter("replies"), 1);
    EXPECT_NE(pdu->get_type(), ILusPdu::PDU_RESPONSE);
    EXPECT_STREQ(t->get_address()->get_address_text(), "127.0.0.2");

    // Asked through the address it answers from, it is taken.
    conf.host = "127.0.0.1";
    Target direct = community_target(conf);
    ASSERT_EQ(session_->send_sync(pdu.get(), direct.get()), 0);
    EXPECT_STREQ(direct->get_address()->get_address_text(), "127.0.0.1");
}

}  // namespace
