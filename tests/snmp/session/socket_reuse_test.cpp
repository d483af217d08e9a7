// A request session keeps one socket across its exchanges (walk steps,
// retries, fragments); a late reply to an earlier request on that socket is
// not taken, and a socket failure makes the next request start on a new one.
#include <gtest/gtest.h>

#include "session_test_util.h"
#include "snmp/session/request_session.h"
#include "support/scripted_agent.h"
#include "support/socket_count.h"

using namespace session_test;
using zil_test::ScriptedAgent;
using zil_test::SocketCounter;

namespace {

std::string numbered(int i) { return "1.3.6.1.4.1.99999.1." + std::to_string(i); }

class SocketReuse : public ::testing::Test {
protected:
    void start(const char* behaviour, int max_bindings = 4) {
        ScriptedAgent::Options options;
        options.behaviour = behaviour;
        options.max_bindings = max_bindings;
        agent_ = std::make_unique<ScriptedAgent>(options);
        ASSERT_TRUE(agent_->ok()) << agent_->error();
        session_.reset(lus_create_request_session());
        ASSERT_NE(session_, nullptr);
    }
    Target target(std::int32_t timeout_ms = 300, std::int32_t retries = 0) {
        return local_target(agent_->port(), timeout_ms, retries);
    }

    std::unique_ptr<ScriptedAgent> agent_;
    Session session_;
};

// Every way a session makes several exchanges, each on the one socket.
TEST_F(SocketReuse, OneSocketForAllExchangesOfASession) {
    {
        SCOPED_TRACE("GetNext walk of 20 objects");
        start("normal");
        SocketCounter sockets;
        Target t = target();
        Pdu pdu = request(ILusPdu::PDU_GETNEXT, {numbered(0)});
        int rows = 0;
        for (int step = 0; step < 30; ++step) {
            pdu->set_type(ILusPdu::PDU_GETNEXT);
            ASSERT_EQ(session_->send_sync(pdu.get(), t.get()), 0);
            if (value_at(pdu.get(), 0)->get_syntax() == ILusValue::SYNTAX_ENDOFMIBVIEW) break;
            ++rows;
            EXPECT_EQ(oid_at(pdu.get(), 0), numbered(rows));
        }
        EXPECT_EQ(rows, 20);
        EXPECT_EQ(agent_->counter("received"), 21);
        EXPECT_EQ(sockets.count(), 1);
    }
    {
        SCOPED_TRACE("retries of an unanswered request, then another request");
        start("silent");
        SocketCounter sockets;
        Target t = target(100, 2);
        Pdu pdu = request(ILusPdu::PDU_GET, {numbered(1)});
        EXPECT_EQ(session_->send_sync(pdu.get(), t.get()), -203);
        EXPECT_EQ(session_->send_sync(pdu.get(), t.get()), -203);
        EXPECT_EQ(agent_->counter("received"), 6);
        EXPECT_EQ(sockets.count(), 1);
    }
    {
        SCOPED_TRACE("fragments of a request answered tooBig");
        start("toobig", 2);
        SocketCounter sockets;
        Target t = target();
        std::vector<std::string> oids;
        for (int i = 1; i <= 8; ++i) oids.push_back(numbered(i));
        Pdu pdu = request(ILusPdu::PDU_GET, oids);
        ASSERT_EQ(session_->send_sync(pdu.get(), t.get()), 0);
        ASSERT_EQ(binding_count(pdu.get()), 8u);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(value_at(pdu.get(), i)->get_int32(), i + 1);
        EXPECT_GT(agent_->counter("received"), 4);
        EXPECT_EQ(sockets.count(), 1);
    }
}

// The reply to a request that timed out arrives on the kept socket while the
// next request waits: it answers another request id and must not be taken
// as the next request's reply, which asks for another object.
TEST_F(SocketReuse, LateReplyToAnEarlierRequestIsIgnored) {
    start("late-first");
    SocketCounter sockets;
    Target t = target(300, 0);
    Pdu first = request(ILusPdu::PDU_GET, {numbered(1)});
    EXPECT_EQ(session_->send_sync(first.get(), t.get()), -203);
    Pdu second = request(ILusPdu::PDU_GET, {numbered(2)});
    ASSERT_EQ(session_->send_sync(second.get(), t.get()), 0);
    EXPECT_EQ(second->get_type(), ILusPdu::PDU_RESPONSE);
    EXPECT_EQ(oid_at(second.get(), 0), numbered(2));
    EXPECT_EQ(value_at(second.get(), 0)->get_int32(), 2);
    EXPECT_EQ(agent_->counter("received"), 2);
    EXPECT_EQ(agent_->counter("replies"), 2);
    EXPECT_EQ(sockets.count(), 1);
}

// A send that fails drops the socket: the next request opens a new one and
// gets its answer.
TEST_F(SocketReuse, RequestAfterASocketFailureWorks) {
    start("normal");
    SocketCounter sockets;
    Target t = target();
    Pdu pdu = request(ILusPdu::PDU_GET, {numbered(3)});
    ASSERT_EQ(session_->send_sync(pdu.get(), t.get()), 0);
    {
        zil_test::SendFailure fail(1);
        Pdu failed = request(ILusPdu::PDU_GET, {numbered(4)});
        EXPECT_EQ(session_->send_sync(failed.get(), t.get()), -205);
    }
    Pdu next = request(ILusPdu::PDU_GET, {numbered(5)});
    ASSERT_EQ(session_->send_sync(next.get(), t.get()), 0);
    EXPECT_EQ(value_at(next.get(), 0)->get_int32(), 5);
    EXPECT_EQ(agent_->counter("received"), 2);
    EXPECT_EQ(sockets.count(), 2);
}

// A broadcast collection runs on a socket of its own; the unicast requests
// around it still get their answers.
TEST_F(SocketReuse, BroadcastBetweenRequestsKeepsBothWorking) {
    start("normal");
    Target t = target();
    Pdu pdu = request(ILusPdu::PDU_GET, {numbered(6)});
    ASSERT_EQ(session_->send_sync(pdu.get(), t.get()), 0);
    Pdu query = request(ILusPdu::PDU_GET, {numbered(7)});
    ILusSnmpPacketList* found = nullptr;
    ASSERT_EQ(session_->send_broad_cast_sync(query.get(), t.get(), &found), 0);
    PacketList replies(found);
    ASSERT_NE(replies, nullptr);
    EXPECT_EQ(replies->count(), 1u);
    Pdu after = request(ILusPdu::PDU_GET, {numbered(8)});
    ASSERT_EQ(session_->send_sync(after.get(), t.get()), 0);
    EXPECT_EQ(value_at(after.get(), 0)->get_int32(), 8);
    EXPECT_EQ(agent_->counter("received"), 3);
}

}  // namespace
