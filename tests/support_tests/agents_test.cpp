// The agent fixtures against the Net-SNMP command-line tools.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/scripted_agent.h"
#include "support/snmp_probe.h"
#include "support/snmpd_agent.h"
#include "support/snmpsim_agent.h"

namespace zil_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Covers reads over both address families, a write through one community read back through the
// other, and the two kinds of refusal: an error for a known community without write access,
// silence for an unknown one.
TEST(SnmpdAgentTest, AnswersOnBothFamiliesAndLetsPrivateWrite) {
    SnmpdAgent::Options o;
    o.ipv6 = true;
    SnmpdAgent agent(o);
    ASSERT_TRUE(agent.ok()) << agent.error();

    for (const auto& peer : {agent.peer(), agent.peer6()}) {
        auto r = snmp_tool("snmpget", peer, "public", {"1.3.6.1.2.1.1.2.0"}, "1");
        EXPECT_EQ(r.exit_code, 0) << r.output;
        // The newline pins the end of the OID; without it a longer OID that merely starts with the
        // expected one would pass too.
        EXPECT_THAT(r.output, HasSubstr(std::string("OID: .") + kPrinterFamilyOid + "\n"));
    }
    auto set = snmp_tool("snmpset", agent.peer(), "private",
                         {SnmpdAgent::kWritableOid, "s", "bench 4"}, "1");
    EXPECT_EQ(set.exit_code, 0) << set.output;
    // Reading back through the other community shows that the value reached the agent and was not
    // just echoed in the reply to the set.
    auto get = snmp_tool("snmpget", agent.peer(), "public", {SnmpdAgent::kWritableOid});
    EXPECT_THAT(get.output, HasSubstr("\"bench 4\""));
    // Read-only community cannot write.
    auto refused = snmp_tool("snmpset", agent.peer(), "public",
                             {SnmpdAgent::kWritableOid, "s", "x"}, "1");
    EXPECT_NE(refused.exit_code, 0);
    // An unknown community gets no answer at all.
    auto none = snmp_tool("snmpget", agent.peer(), "nobody", {"1.3.6.1.2.1.1.2.0"}, "2c", "", 1, 0);
    EXPECT_THAT(none.output, HasSubstr("Timeout"));
}

// Checks that extra_config lines reach the agent's configuration, through an SNMPv3 user that
// exists only there, and that stop() really ends the service.
TEST(SnmpdAgentTest, ExtraConfigurationAndStop) {
    SnmpdAgent::Options o;
    o.sys_object_id = kOtherModelOid;
    // The rouser line demands the priv level, so the query below has to authenticate and encrypt;
    // a lower level would be refused.
    o.extra_config = {"createUser alice SHA alicepass12 AES alicepriv12", "rouser alice priv"};
    SnmpdAgent agent(o);
    ASSERT_TRUE(agent.ok()) << agent.error();

    // Calls snmpget directly, since the SNMPv3 user, level and pass phrases take the place of the
    // community that the other tests hand to snmp_tool.
    auto r = run_command({"snmpget", "-v3", "-u", "alice", "-l", "authPriv", "-a", "SHA", "-A",
                          "alicepass12", "-x", "AES", "-X", "alicepriv12", "-On", "-r", "1", "-t",
                          "2", agent.peer(), "1.3.6.1.2.1.1.2.0"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr(std::string("OID: .") + kOtherModelOid + "\n"));

    // Taken before the stop, so that the last probe aims at the port the agent really served.
    const auto port = agent.port();
    agent.stop();
    EXPECT_FALSE(agent.running());
    // Silence is the expected result here, so the time-out is kept short: every millisecond of it
    // is spent waiting.
    EXPECT_FALSE(snmp_probe("127.0.0.1", port, "public", 300));
}

// Both agents are alive at the same time, so equal ports would mean that one of them could not be
// serving its own.
TEST(SnmpdAgentTest, TwoAgentsGetDifferentPorts) {
    SnmpdAgent a, b;
    ASSERT_TRUE(a.ok()) << a.error();
    ASSERT_TRUE(b.ok()) << b.error();
    EXPECT_NE(a.port(), b.port());
}

// One simulator serves all tests of the suite, so it is started once. A value written by one test
// can therefore be seen by a later one; tests must not rely on an object that another test sets.
class SnmpsimAgentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sim_ = new SnmpsimAgent(); }
    static void TearDownTestSuite() {
        delete sim_;
        sim_ = nullptr;
    }
    // The suite set-up does not check the start, so it is checked here before each test: a
    // simulator that failed to start fails every test with its own error text.
    void SetUp() override { ASSERT_TRUE(sim_->ok()) << sim_->error(); }
    static CommandResult get(const std::string& community, const std::vector<std::string>& oids,
                             const std::string& version = "2c") {
        return snmp_tool("snmpget", sim_->peer(), community, oids, version);
    }
    // Owned by the two suite hooks: valid from SetUpTestSuite to TearDownTestSuite, null outside
    // them.
    static SnmpsimAgent* sim_;
};
SnmpsimAgent* SnmpsimAgentTest::sim_ = nullptr;

// The simulator has one address and port; the community alone decides which device answers.
// Several communities share a sysObjectID on purpose, so this test tells models apart but not, for
// example, "printer" from "printer-empty".
TEST_F(SnmpsimAgentTest, CommunitySelectsTheSimulatedDevice) {
    struct Case {
        const char* community;
        const char* sys_object_id;
    } cases[] = {
        {"printer", kPrinterFamilyOid},
        {"public", kPrinterFamilyOid},
        {"printer-sub", kPrinterSubOid},
        {"other-model", kOtherModelOid},
        {"printer-empty", kPrinterFamilyOid},
    };
    for (const auto& c : cases) {
        auto r = get(c.community, {"1.3.6.1.2.1.1.2.0"}, "1");
        EXPECT_EQ(r.exit_code, 0) << c.community << ": " << r.output;
        EXPECT_THAT(r.output, HasSubstr(std::string("OID: .") + c.sys_object_id + "\n"))
            << c.community;
    }
}

// Spot checks of single values, with their SNMP types, as the command-line tool prints them. The
// row with 4000000000 lies above 2147483647, so it shows that a Gauge32 is served unsigned and
// does not turn negative.
TEST_F(SnmpsimAgentTest, PrinterServesTheObjectsTheLibraryReads) {
    struct Case {
        const char* oid;
        const char* expected;
    } cases[] = {
        {"1.3.6.1.2.1.25.3.2.1.3.10", "\"Printer Controller v1.2.3 - Processor\""},
        {"1.3.6.1.2.1.25.3.2.1.2.110", "OID: .1.3.6.1.4.1.253.8.52.2.152"},
        {"1.3.6.1.2.1.25.3.5.1.2.1", "Hex-STRING: 00 80"},
        {"1.3.6.1.2.1.25.2.2.0", "INTEGER: 1048575"},
        {"1.3.6.1.2.1.43.8.2.1.6.1.1", "INTEGER: 297000"},
        {"1.3.6.1.2.1.43.8.2.1.3.1.3", "INTEGER: 3"},
        {"1.3.6.1.2.1.43.13.4.1.9.1.2", "INTEGER: 3"},
        {"1.3.6.1.4.1.253.8.64.4.2.1.7.10.19159104", "\"ZILPRN01\""},
        {"1.3.6.1.4.1.253.8.53.13.2.1.6.1.1.5", "INTEGER: 4"},
        {"1.3.6.1.4.1.253.8.59.6.1.1.9.1.4", "INTEGER: 17"},
        {"1.3.6.1.4.1.253.8.59.10.1.1.7.5.1.71.233.114.97.114.100.48.49", "INTEGER: 2"},
        {"1.3.6.1.4.1.253.8.59.16.1.1.5.1.2", "Gauge32: 4000000000"},
        {"1.3.6.1.4.1.253.8.59.10.1.1.10.5.1.70.73.76.69.49.50.51.52",
         "Hex-STRING: 07 D8 06 12 00 1E 05 00"},
        {"1.3.6.1.4.1.253.8.51.4.1.1.7.1.1", "INTEGER: 106"},
        {"1.3.6.1.4.1.253.8.51.5.1.1.4.5.1.106", "\"Print\""},
        {"1.3.6.1.2.1.43.7.1.1.4.1.2", "INTEGER: 106"},
    };
    for (const auto& c : cases) {
        // A fresh request for each OID keeps the rows independent: one missing object fails its
        // own row and the others are still checked.
        auto r = get("printer", {c.oid});
        EXPECT_THAT(r.output, HasSubstr(c.expected)) << c.oid;
    }
}

// Order matters because a walk is a chain of GETNEXT requests, each starting from the OID returned
// last; a data set out of order would cut the walk short or loop.
TEST_F(SnmpsimAgentTest, WalksInOrderAndCancelsJobsWithPrivate) {
    auto walk = snmp_tool("snmpwalk", sim_->peer(), "printer", {"1.3.6.1.4.1.253.8.59.6.1.1.4"}, "1");
    EXPECT_EQ(walk.exit_code, 0) << walk.output;
    EXPECT_THAT(walk.output, HasSubstr("59.6.1.1.4.1.4 = OID: .1.3.6.1.4.1.253.8.58.2.13"));
    // Whole device in order: snmpwalk stops with an error on a non-increasing OID.
    auto all = snmp_tool("snmpwalk", sim_->peer(), "printer", {"1.3"}, "2c");
    EXPECT_EQ(all.exit_code, 0) << all.output;
    EXPECT_THAT(all.output, Not(HasSubstr("OID not increasing")));

    const std::string cancel = "1.3.6.1.4.1.253.8.76.3.2.1.1.101.8.70.73.76.69.49.50.51.52";
    auto set = snmp_tool("snmpset", sim_->peer(), "private", {cancel, "i", "1414"}, "1");
    EXPECT_EQ(set.exit_code, 0) << set.output;
    // The get after the set shows that the simulator stored the value, so a cancelled job can be
    // told from an untouched one.
    EXPECT_THAT(get("private", {cancel}).output, HasSubstr("INTEGER: 1414"));
    // A job that does not exist: SNMPv1 noSuchName.
    auto missing = snmp_tool("snmpset", sim_->peer(), "private",
                             {"1.3.6.1.4.1.253.8.76.3.2.1.1.101.1.65", "i", "1414"}, "1");
    EXPECT_THAT(missing.output, HasSubstr("noSuchName"));
}

// Each row pairs what snmpget prints with what the agent counted, which tells apart cases with the
// same output: "silent" and "garbage" both end in Timeout after 2 requests, but with 0 and 2
// replies.
TEST(ScriptedAgentTest, Behaviours) {
    const std::vector<std::string> three = {"1.3.6.1.2.1.1.2.0", "1.3.6.1.2.1.1.5.0",
                                            "1.3.6.1.4.1.7.7"};
    struct Case {
        const char* behaviour;
        std::vector<std::string> oids;
        const char* output;          // expected in snmpget's output
        long received, replies;      // counters after one snmpget with one retry
        // One more counter per row, chosen for what tells that behaviour apart. For "big-reply" it
        // is 3 although max_bindings is 2: the limit is not applied there.
        const char* extra_counter;
        long extra_value;
    } cases[] = {
        {"normal", three, "INTEGER: 7", 1, 1, "toobig", 0},
        {"silent", three, "Timeout", 2, 0, "decoded", 2},
        {"other-id", three, "\"scripted\"", 1, 2, "decoded", 1},
        {"other-id-only", three, "Timeout", 2, 2, "decoded", 2},
        {"garbage", three, "Timeout", 2, 2, "decoded", 2},
        {"garbage-then-good", three, "OID: .1.3.6.1.4.1.297", 1, 2, "decoded", 1},
        {"toobig", three, "tooBig", 1, 1, "toobig", 1},
        {"toobig", {"1.3.6.1.2.1.1.5.0"}, "\"scripted\"", 1, 1, "toobig", 0},
        {"big-reply", three, "BBBBBBBB", 1, 1, "max_bindings_seen", 3},
    };
    // Every row gets its own agent, so the counters start from zero and no late reply from an
    // earlier row can be counted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        ScriptedAgent::Options o;
        o.behaviour = c.behaviour;
        // The three OIDs exceed this limit and the single one does not, so the two "toobig" rows
        // fall on either side of it: 3 bindings are refused with tooBig, 1 is answered.
        o.max_bindings = 2;
        ScriptedAgent agent(o);
        ASSERT_TRUE(agent.ok()) << agent.error();
        // One retry means at most 2 requests. In "other-id" snmpget drops the reply with the
        // foreign id and takes the second one, so received stays 1 while replies is 2; in
        // "other-id-only" nothing fits and the retry brings both to 2.
        auto r = snmp_tool("snmpget", agent.peer(), "public", c.oids, "1", "", 1, 1);
        EXPECT_THAT(r.output, HasSubstr(c.output));
        EXPECT_EQ(agent.counter("received"), c.received);
        EXPECT_EQ(agent.counter("replies"), c.replies);
        EXPECT_EQ(agent.counter(c.extra_counter), c.extra_value);
    }
}

// Plays a session that splits a refused request: the agent answers tooBig to the whole, serves the
// first half and fails the second. The order of the three requests is part of the script.
TEST(ScriptedAgentTest, ErrorInSecondFragmentAndSizes) {
    ScriptedAgent::Options o;
    o.behaviour = "second-fragment-error";
    o.max_bindings = 2;
    ScriptedAgent agent(o);
    ASSERT_TRUE(agent.ok()) << agent.error();
    // A split as a session would do it: 4 bindings, then 2 + 2.
    auto whole = snmp_tool("snmpget", agent.peer(), "public",
                           {"1.3.6.1.4.1.9.1", "1.3.6.1.4.1.9.2", "1.3.6.1.4.1.9.3",
                            "1.3.6.1.4.1.9.4"}, "1", "", 1, 0);
    EXPECT_THAT(whole.output, HasSubstr("tooBig"));
    auto first = snmp_tool("snmpget", agent.peer(), "public",
                           {"1.3.6.1.4.1.9.1", "1.3.6.1.4.1.9.2"}, "1", "", 1, 0);
    EXPECT_THAT(first.output, HasSubstr("INTEGER: 2"));
    auto second = snmp_tool("snmpget", agent.peer(), "public",
                            {"1.3.6.1.4.1.9.3", "1.3.6.1.4.1.9.4"}, "1", "", 1, 0);
    EXPECT_THAT(second.output, HasSubstr("noSuchName"));
    // The error must name the first binding of the second fragment, which was the third of the
    // whole request; a caller that splits has to map the index back.
    EXPECT_THAT(second.output, HasSubstr("1.3.6.1.4.1.9.3"));
    // One entry per request in order of arrival, with the number of its bindings; the refused
    // request of 4 is recorded too.
    EXPECT_EQ(agent.sizes(), (std::vector<int>{4, 2, 2}));
    EXPECT_EQ(agent.counter("fragment_errors"), 1);

    agent.stop();
    EXPECT_EQ(agent.counter("decoded"), 3);  // still readable after the stop
}

}  // namespace
}  // namespace zil_test
