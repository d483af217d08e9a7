// The SNMPv3 session against a real snmpd with one user per security
// combination: requests, security failures, the engine state between
// operations, threads, logging and memory over repeated operations.
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "snmp/session/v3_engine.h"
#include "snmp/session/v3_error_map.h"
#include "transport/datagram_socket.h"
#include "snmp/session/v3_test_util.h"
#include "support/agent_common.h"

namespace {

using namespace v3_test;

// The port is read from the shared agent on each call, so a case that wants another port
// overwrites it in the returned copy. Tests that expect a refusal or silence pass a shorter
// time-out and no retries, which keeps their one wait short.
V3Spec agent_spec(std::int32_t timeout_ms = 1000, std::int32_t retries = 1) {
    V3Spec conf;
    conf.port = shared_agent().port();
    conf.timeout_ms = timeout_ms;
    conf.retries = retries;
    return conf;
}

class V3SessionAgent : public testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests below can use the
    // agent's port without checking that it started.
    void SetUp() override { ASSERT_TRUE(shared_agent().ok()) << shared_agent().error(); }
};

TEST_F(V3SessionAgent, GetAndGetNextWithEveryUser) {
    Session session = v3_session();
    for (const V3User& user : zil_test::v3_test_users()) {
        for (std::int32_t type : {ILusPdu::PDU_GET, ILusPdu::PDU_GETNEXT}) {
            SCOPED_TRACE(user.name + (type == ILusPdu::PDU_GET ? " GET" : " GETNEXT"));
            Target target = v3_target(user, agent_spec());
            // Both request types must end at the same instance: GET names it in full with its
            // trailing .0, while GETNEXT names the object without it and gets the next instance,
            // which is that .0. That is why one set of expectations serves both.
            Pdu pdu = request(type, {type == ILusPdu::PDU_GET ? "1.3.6.1.2.1.1.2.0" : "1.3.6.1.2.1.1.2"});
            ASSERT_EQ(session->send_sync(pdu.get(), target.get()), 0);
            // send_sync puts the answer into the PDU that carried the request, so the same object
            // now has the response type and bindings.
            EXPECT_EQ(pdu->get_type(), ILusPdu::PDU_RESPONSE);
            EXPECT_EQ(pdu->get_error_status(), 0);
            ASSERT_EQ(binding_count(pdu.get()), 1u);
            EXPECT_EQ(oid_at(pdu.get(), 0), "1.3.6.1.2.1.1.2.0");
            EXPECT_EQ(value_at(pdu.get(), 0)->get_syntax(), ILusValue::SYNTAX_OID);
            EXPECT_EQ(text_of_value(value_at(pdu.get(), 0)), zil_test::kPrinterFamilyOid);
            EXPECT_EQ(statuses(pdu.get()), std::vector<std::int32_t>{0});
            EXPECT_EQ(target->as_v3()->get_security_level(), user.level);
            EXPECT_STREQ(target->as_v3()->get_security_name(), user.name.c_str());
            EXPECT_GT(target->as_v3()->get_engine_id()->length(), 0u);
            ASSERT_NE(target->get_address(), nullptr);
            EXPECT_STREQ(target->get_address()->get_address_text(), "127.0.0.1");
        }
    }
}

TEST_F(V3SessionAgent, SeveralBindingsAndMissingObjects) {
    Session session = v3_session();
    Target target = v3_target(user_named("shaaes"), agent_spec());
    // The middle OID has no object behind it. From SNMPv2 on such a miss is marked in its own
    // binding, so the call still returns 0 and the bindings on either side keep their values.
    Pdu pdu = request(ILusPdu::PDU_GET, {"1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.99.0", "1.3.6.1.2.1.1.7.0"});
    ASSERT_EQ(session->send_sync(pdu.get(), target.get()), 0);
    ASSERT_EQ(binding_count(pdu.get()), 3u);
    EXPECT_EQ(text_of_value(value_at(pdu.get(), 0)), "Lumaset X5120 test agent");
    EXPECT_EQ(value_at(pdu.get(), 1)->get_syntax(), ILusValue::SYNTAX_NOSUCHOBJECT);
    EXPECT_EQ(value_at(pdu.get(), 2)->get_int32(), 72);

    // The packet form puts the PDU and target back.
    Owned<ILusSnmpPacket> packet(lus_create_packet());
    // release() ends the smart pointers' hold on the PDU and the target, so from here the packet
    // is the only way to reach them; the checks below read both back through it.
    packet->set_pdu(request(ILusPdu::PDU_GET, {"1.3.6.1.2.1.1.7.0"}).release());
    packet->set_target(v3_target(user_named("md5des"), agent_spec()).release());
    ASSERT_EQ(session->send_sync(packet.get()), 0);
    ASSERT_NE(packet->get_pdu(), nullptr);
    ASSERT_NE(packet->get_target(), nullptr);
    EXPECT_EQ(value_at(packet->get_pdu(), 0)->get_int32(), 72);
}

TEST_F(V3SessionAgent, SecurityFailuresAndSilence) {
    struct Case {
        const char* what;
        V3User user;
        std::uint16_t port;  // 0: the agent's
        std::int32_t expected;
    };
    // Each altered user differs from a working one in one field only: the pass phrase with the
    // name kept, or the name with the pass phrases kept. A refusal then has a single cause.
    V3User wrong_auth = user_named("md5des");
    wrong_auth.auth_pass = "not-the-pass-phrase";
    V3User wrong_auth_only = user_named("authsha");
    wrong_auth_only.auth_pass = "not-the-pass-phrase";
    V3User unknown = user_named("noauth");
    unknown.name = "nobody";
    V3User unknown_priv = user_named("shaaes");
    unknown_priv.name = "nobody";
    // The expected codes keep two outcomes apart: an agent that refuses gives the security status,
    // and only the port without a listener gives the time-out.
    const Case cases[] = {
        {"wrong authentication pass phrase, authPriv", wrong_auth, 0, lus::kSnmpSecurity},
        {"wrong authentication pass phrase, authNoPriv", wrong_auth_only, 0, lus::kSnmpSecurity},
        {"unknown user, noAuthNoPriv", unknown, 0, lus::kSnmpSecurity},
        {"unknown user, authPriv", unknown_priv, 0, lus::kSnmpSecurity},
        {"nobody listening", user_named("shaaes"), 9, luc::kSocketTimeout},
    };
    Session session = v3_session();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        V3Spec conf = agent_spec(300, 0);
        if (c.port != 0) conf.port = c.port;
        Target target = v3_target(c.user, conf);
        Pdu pdu = request(ILusPdu::PDU_GET, {"1.3.6.1.2.1.1.2.0"});
        EXPECT_EQ(session->send_sync(pdu.get(), target.get()), c.expected);
    }
}

// Nothing of one operation survives into the next: a user whose keys were
// once made from a wrong pass phrase works with the right one at once, and
// no user is left behind (what stays of engine clocks: V3MessageClock).
TEST_F(V3SessionAgent, EveryOperationStartsFromAnEmptyEngine) {
    Session session = v3_session();
    V3User wrong = user_named("shaaes");
    wrong.auth_pass = "not-the-pass-phrase";
    // The session is shared by both rounds, so the order is wrong, right, wrong, right. The second
    // round also shows that a success with the right pass phrase does not let the wrong one
    // through afterwards.
    for (int round = 0; round < 2; ++round) {
        Target bad = v3_target(wrong, agent_spec(500, 0));
        Pdu pdu = request(ILusPdu::PDU_GET, {"1.3.6.1.2.1.1.2.0"});
        EXPECT_EQ(session->send_sync(pdu.get(), bad.get()), lus::kSnmpSecurity);

        Target good = v3_target(user_named("shaaes"), agent_spec());
        pdu = request(ILusPdu::PDU_GET, {"1.3.6.1.2.1.1.2.0"});
        ASSERT_EQ(session->send_sync(pdu.get(), good.get()), 0);
        const ILusBuffer* engine_id = good->as_v3()->get_engine_id();
        ASSERT_GT(engine_id->length(), 0u);
        // Checked right after a successful authenticated request, when a user left in the engine's
        // list would still be there.
        EXPECT_EQ(NLusV3Engine::user_count(), 0);
    }
}

TEST_F(V3SessionAgent, FourThreadsAtOnce) {
    const char* users[] = {"md5des", "shaaes", "authsha", "noauth"};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (const char* name : users) {
        // The name is captured by value because the loop variable changes while the threads run;
        // the counter is shared by reference and is atomic for that reason. Each thread makes its
        // own session.
        threads.emplace_back([&failures, name] {
            Session session = v3_session();
            for (int i = 0; i < 5; ++i) {
                Target target = v3_target(user_named(name), agent_spec(2000, 1));
                Pdu pdu = request(ILusPdu::PDU_GET, {"1.3.6.1.2.1.1.2.0"});
                // The value is looked at only when the status is 0, since || stops at the first
                // true operand.
                if (session->send_sync(pdu.get(), target.get()) != 0 ||
                    text_of_value(value_at(pdu.get(), 0)) != zil_test::kPrinterFamilyOid) {
                    ++failures;
                }
            }
        });
    }
    // All threads must be joined before the count is read: only then is it final for the 4 x 5 =
    // 20 requests.
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
}

// Pass phrases never reach a log line, and Net-SNMP writes nothing to the
// standard streams (its own messages go to the "snmp" log).
TEST_F(V3SessionAgent, NoSecretsInLogsNothingOnStandardStreams) {
    SnmpLogCapture capture;
    V3User wrong = user_named("md5des");
    wrong.priv_pass = "wrong-priv-phrase";
    V3User short_phrase = user_named("authsha");
    short_phrase.auth_pass = "short";  // below USM's minimum: Net-SNMP complains
    std::vector<V3User> users = zil_test::v3_test_users();
    users.push_back(wrong);
    // This user has to stay last, because the loop below recognises it by its position at the back
    // of the vector.
    users.push_back(short_phrase);

    // Nothing between here and the two GetCaptured calls may leave the test early, or the streams
    // would stay redirected. The results are therefore kept and asserted afterwards.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Session session = v3_session();
    std::int32_t short_result = 0;
    for (const V3User& user : users) {
        Target target = v3_target(user, agent_spec(300, 0));
        Pdu pdu = request(ILusPdu::PDU_GET, {"1.3.6.1.2.1.1.2.0"});
        const std::int32_t result = session->send_sync(pdu.get(), target.get());
        // The comparison is by address, which works only because the loop variable is a reference
        // into the vector; a copy would never match and short_result would stay 0.
        if (&user == &users.back()) short_result = result;
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_NE(short_result, 0);

    ASSERT_TRUE(capture.active());
    const auto lines = capture.lines();
    // With no lines the search below would pass without having looked at anything.
    EXPECT_FALSE(lines.empty());
    bool saw_trace = false;
    bool saw_net_snmp = false;
    for (const std::string& line : lines) {
        for (const V3User& user : users) {
            // An empty pass phrase must be left out: find("") returns 0 rather than npos, so every
            // line would count as a leak.
            if (!user.auth_pass.empty()) {
                EXPECT_EQ(line.find(user.auth_pass), std::string::npos) << line;
            }
            if (!user.priv_pass.empty()) {
                EXPECT_EQ(line.find(user.priv_pass), std::string::npos) << line;
            }
        }
        // The two flags show that the capture really received both the session's own trace and
        // Net-SNMP's messages, so the absence of pass phrases means something.
        saw_trace = saw_trace || line.find("[v3RequestSession::send_sync(ILusSnmpPacket*)] enter.") != std::string::npos;
        saw_net_snmp = saw_net_snmp || line.find("net-snmp:") != std::string::npos;
    }
    EXPECT_TRUE(saw_trace);
    EXPECT_TRUE(saw_net_snmp);  // the short pass phrase message, routed here
}

// Reads the resident size in kB from the VmRSS line, or gives -1 when there is no such line.
// substr(6) drops "VmRSS:", and stol skips the blanks and stops at the unit: "VmRSS:   5120 kB"
// gives 5120.
long resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// Repeated operations do not grow the process: the engine is initialised
// once and only its USM state is renewed. A leak of a few KB per operation
// (as a fresh init_snmp per operation has) would exceed the bound.
TEST_F(V3SessionAgent, MemoryStaysBoundedOverRepeatedOperations) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // GTEST_SKIP returns from the test, so nothing below it runs in a sanitizer build.
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory (quarantine), so the resident size "
                    "says nothing here; the plain build runs this test";
#endif
    Session session = v3_session();
    // Alternates two users, so run(100) sends 50 requests as each, and returns how many failed.
    // Target and PDU are made anew and dropped in every pass, so their memory is part of what is
    // measured.
    auto run = [&](int n) {
        int failures = 0;
        for (int i = 0; i < n; ++i) {
            Target target = v3_target(user_named(i % 2 == 0 ? "shaaes" : "md5des"), agent_spec(2000, 1));
            Pdu pdu = request(ILusPdu::PDU_GET, {"1.3.6.1.2.1.1.2.0"});
            failures += session->send_sync(pdu.get(), target.get()) != 0 ? 1 : 0;
        }
        return failures;
    };
    // The first 100 operations come before the first reading, so that one-time allocations are not
    // counted as growth.
    ASSERT_EQ(run(100), 0);
    const long before = resident_kb();
    ASSERT_EQ(run(400), 0);
    const long after = resident_kb();
    // Rules out the -1 of a failed reading: two of them would differ by 0 and pass the bound.
    ASSERT_GT(before, 0);
    // 1024 kB over 400 operations allows about 2.5 kB for each.
    EXPECT_LT(after - before, 1024) << "RSS " << before << " kB -> " << after << " kB";
}

// Figures for the record (run by hand): RSS after 100 and after 10,000
// operations.
TEST_F(V3SessionAgent, DISABLED_ResidentSizeOver10000Operations) {
    // The DISABLED_ prefix keeps this out of normal runs unless disabled tests are asked for. It
    // sets no bound on the size; only a failed request fails it.
    Session session = v3_session();
    long at_100 = 0;
    for (int i = 1; i <= 10000; ++i) {
        Target target = v3_target(user_named("shaaes"), agent_spec(2000, 1));
        Pdu pdu = request(ILusPdu::PDU_GET, {"1.3.6.1.2.1.1.2.0"});
        ASSERT_EQ(session->send_sync(pdu.get(), target.get()), 0) << i;
        // Counting starts at 1, so this reading is taken after exactly 100 finished operations.
        if (i == 100) at_100 = resident_kb();
    }
    const long at_10000 = resident_kb();
    std::printf("RSS after 100: %ld kB, after 10000: %ld kB\n", at_100, at_10000);
}

}  // namespace
