// The socket a handle lends to its sessions: one socket for all operations of
// the handle, across dispatchers and for SNMPv1 and SNMPv3 alike; a late
// reply to an earlier operation is dropped by its request id; a send or
// receive failure, or another transport, replaces the socket.
#include <memory>

#include <gtest/gtest.h>

#include "snmp/session/session_dispatcher.h"
#include "snmp/session/socket_holder.h"
#include "snmp/session/v3_cache.h"
#include "snmp/session/v3_test_util.h"
#include "support/agent_common.h"
#include "support/scripted_agent.h"
#include "support/socket_count.h"

namespace {

using namespace v3_test;
using zil_test::ScriptedAgent;
using zil_test::SocketCounter;
using Dispatcher = Owned<SessionDispatcher>;

std::string numbered(int i) { return "1.3.6.1.4.1.99999.1." + std::to_string(i); }

// What a handle holds: the socket holder and the engine cache.
struct Handle {
    std::unique_ptr<CLusSocketHolder> sockets{lus_create_socket_holder()};
    std::unique_ptr<CLusV3Cache> cache{lus_create_v3_cache()};
    // A dispatcher for one call, as the request components make one.
    Dispatcher dispatcher() { return Dispatcher(create_session_dispatcher(nullptr, cache.get(), sockets.get())); }
};

std::unique_ptr<ScriptedAgent> scripted(const char* behaviour, const std::string& address = "127.0.0.1") {
    ScriptedAgent::Options options;
    options.behaviour = behaviour;
    options.address = address;
    return std::make_unique<ScriptedAgent>(options);
}

// A GET of numbered(n) from the scripted agent; its status, the value in *value.
std::int32_t get_numbered(ILusSession* session, const ScriptedAgent& agent, int n, int* value = nullptr,
                          const std::string& host = "127.0.0.1") {
    TargetSpec conf;
    conf.host = host;
    conf.port = agent.port();
    Target target = community_target(conf);
    Pdu pdu = request(ILusPdu::PDU_GET, {numbered(n)});
    const std::int32_t status = session->send_sync(pdu.get(), target.get());
    if (status == 0 && value != nullptr) *value = value_at(pdu.get(), 0)->get_int32();
    return status;
}

TEST(SocketHolder, OneSocketForEveryCallOfTheHandleBothVersions) {
    ASSERT_TRUE(shared_agent().ok()) << shared_agent().error();
    auto agent = scripted("normal");
    ASSERT_TRUE(agent->ok()) << agent->error();
    Handle handle;
    SocketCounter sockets;
    for (int call = 1; call <= 4; ++call) {
        SCOPED_TRACE(call);
        Dispatcher dispatcher = handle.dispatcher();
        int value = 0;
        ASSERT_EQ(get_numbered(dispatcher.get(), *agent, call, &value), 0);
        EXPECT_EQ(value, call);
        Target target = v3_target(user_named("shaaes"), V3Spec{"127.0.0.1", shared_agent().port(), 1000, 1, ""});
        Pdu pdu = request(ILusPdu::PDU_GET, {"1.3.6.1.2.1.1.2.0"});
        ASSERT_EQ(dispatcher->send_sync(pdu.get(), target.get()), 0);
        EXPECT_EQ(text_of_value(value_at(pdu.get(), 0)), zil_test::kPrinterFamilyOid);
        EXPECT_TRUE(handle.sockets->holds());
    }
    EXPECT_EQ(sockets.count(), 1);
    // Without a holder each dispatcher has sockets of its own.
    for (int call = 0; call < 2; ++call) {
        Dispatcher own(create_session_dispatcher());
        ASSERT_EQ(get_numbered(own.get(), *agent, 5), 0);
    }
    EXPECT_EQ(sockets.count(), 3);
}

// The reply to a call that timed out arrives on the handle's socket during
// the next call, made through another dispatcher: another request id, so it
// is not taken for the next call's reply.
TEST(SocketHolder, LateReplyToAnEarlierCallIsDropped) {
    auto agent = scripted("late-first");
    ASSERT_TRUE(agent->ok()) << agent->error();
    Handle handle;
    SocketCounter sockets;
    {
        Dispatcher dispatcher = handle.dispatcher();
        EXPECT_EQ(get_numbered(dispatcher.get(), *agent, 1), luc::kSocketTimeout);
    }
    Dispatcher dispatcher = handle.dispatcher();
    int value = 0;
    ASSERT_EQ(get_numbered(dispatcher.get(), *agent, 2, &value), 0);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(agent->counter("replies"), 2);
    EXPECT_EQ(sockets.count(), 1);
}

// A socket that failed to send or to receive is not kept: the next call
// starts on a new one and is answered.
TEST(SocketHolder, FailedSocketIsReplaced) {
    auto agent = scripted("normal");
    ASSERT_TRUE(agent->ok()) << agent->error();
    struct Case {
        const char* what;
        bool send;
        std::int32_t expected;
    };
    for (const Case& c : {Case{"send", true, luc::kSocketSendFailed}, Case{"receive", false, luc::kSocketReceiveFailed}}) {
        SCOPED_TRACE(c.what);
        Handle handle;
        SocketCounter sockets;
        ASSERT_EQ(get_numbered(handle.dispatcher().get(), *agent, 1), 0);
        {
            std::unique_ptr<zil_test::SendFailure> send_failure;
            std::unique_ptr<zil_test::ReceiveFailure> receive_failure;
            if (c.send) {
                send_failure = std::make_unique<zil_test::SendFailure>(1);
            } else {
                receive_failure = std::make_unique<zil_test::ReceiveFailure>(1);
            }
            EXPECT_EQ(get_numbered(handle.dispatcher().get(), *agent, 2), c.expected);
        }
        EXPECT_FALSE(handle.sockets->holds());
        int value = 0;
        ASSERT_EQ(get_numbered(handle.dispatcher().get(), *agent, 3, &value), 0);
        EXPECT_EQ(value, 3);
        EXPECT_EQ(sockets.count(), 2);
    }
}

// Another transport replaces the socket: the handle keeps one at a time.
TEST(SocketHolder, AnotherTransportReplacesTheSocket) {
    auto v4 = scripted("normal");
    auto v6 = scripted("normal", "::1");
    ASSERT_TRUE(v4->ok()) << v4->error();
    if (!v6->ok()) GTEST_SKIP() << "no IPv6 loopback: " << v6->error();
    Handle handle;
    SocketCounter sockets;
    for (int round = 0; round < 2; ++round) {
        for (int call = 0; call < 2; ++call) ASSERT_EQ(get_numbered(handle.dispatcher().get(), *v4, 1), 0);
        for (int call = 0; call < 2; ++call) ASSERT_EQ(get_numbered(handle.dispatcher().get(), *v6, 1, nullptr, "::1"), 0);
    }
    EXPECT_EQ(sockets.count(), 4);
    EXPECT_TRUE(handle.sockets->holds());
}

}  // namespace
