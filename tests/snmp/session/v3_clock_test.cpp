// An agent that keeps its engine ID while its clock goes back (a reset or
// replaced printer) is found again on the same handle: its time-window
// answers are refused, as replay protection wants, but the engine is then
// discovered anew and the read succeeds within one time-out. A normal reboot
// (boots forward by one) needs no discovery, and a report that is not
// authenticated never moves the clock the handle keeps. The agent is the
// scripted SNMPv3 agent whose clock the test sets.
#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "snmp/session/v3_cache.h"
#include "snmp/session/v3_exchange.h"
#include "snmp/session/v3_request.h"
#include "snmp/session/v3_test_util.h"
#include "support/agent_common.h"
#include "support/scripted_agent.h"

namespace {

using namespace v3_test;

constexpr const char* kSysObjectId = "1.3.6.1.2.1.1.2.0";
constexpr std::int32_t kTimeoutMs = 2000;
constexpr unsigned kBoots = 5;
constexpr long kOffset = 10000;

std::string clock(unsigned boots, long offset, int spoof = 0) {
    return "boots=" + std::to_string(boots) + "\noffset=" + std::to_string(offset) + "\nspoof=" +
           std::to_string(spoof) + "\n";
}

TEST(V3Clock, AgentWhoseClockChangesIsReadAgainWithinOneTimeOut) {
    struct Case {
        const char* what;
        unsigned boots;  // the agent's clock after the change
        long offset;
        int spoof;
        bool rediscovers;   // the engine is found anew
        long time_reports;  // authenticated time-window reports the agent sent
    };
    const Case cases[] = {
        {"boots back", kBoots - 3, kOffset, 0, true, 1},
        {"time back", kBoots, kOffset - 1000, 0, true, 1},
        {"boots forward by one (a reboot)", kBoots + 1, 0, 0, false, 1},
        {"an unauthenticated report of a later clock", kBoots, kOffset, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zil_test::ScriptedAgent::Options options;
        options.behaviour = "v3-clock";
        zil_test::ScriptedAgent agent(options);
        ASSERT_TRUE(agent.ok()) << agent.error();
        ASSERT_TRUE(agent.set_control(clock(kBoots, kOffset)));
        std::unique_ptr<CLusV3Cache> cache(lus_create_v3_cache());
        Session session(lus_create_v3_request_session(nullptr, cache.get()));
        V3Spec conf;
        conf.port = agent.port();
        conf.timeout_ms = kTimeoutMs;
        conf.retries = 0;
        auto get = [&](std::string* text) {
            Target target = v3_target(user_named("authsha"), conf);
            Pdu pdu = request(ILusPdu::PDU_GET, {kSysObjectId});
            const std::int32_t status = session->send_sync(pdu.get(), target.get());
            if (status == 0) *text = text_of_value(value_at(pdu.get(), 0));
            return status;
        };
        std::string text;
        ASSERT_EQ(get(&text), 0);
        ASSERT_EQ(get(&text), 0);
        EXPECT_EQ(text, zil_test::kPrinterFamilyOid);
        EXPECT_EQ(agent.counter("probes"), 1);

        ASSERT_TRUE(agent.set_control(clock(c.boots, c.offset, c.spoof)));
        const std::uint64_t discovering = lus_v3_requests_discovering();
        const std::uint64_t stale = NLusV3Engine::stale_waits();
        const long reports = agent.counter("time_reports");
        text.clear();
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(get(&text), 0);
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_LT(took, std::chrono::milliseconds(kTimeoutMs));
        EXPECT_EQ(text, zil_test::kPrinterFamilyOid);
        EXPECT_EQ(lus_v3_requests_discovering() - discovering, c.rediscovers ? 1u : 0u);
        EXPECT_EQ(NLusV3Engine::stale_waits() - stale, c.rediscovers ? 1u : 0u);
        EXPECT_EQ(agent.counter("probes"), c.rediscovers ? 2 : 1);
        EXPECT_EQ(agent.counter("time_reports") - reports, c.time_reports);

        // The handle keeps the agent's clock as its authenticated answers
        // gave it: the next read is one exchange.
        const long answers = agent.counter("answers");
        ASSERT_EQ(get(&text), 0);
        EXPECT_EQ(agent.counter("answers") - answers, 1);
        CLusV3Cache::Key key{};
        Target target = v3_target(user_named("authsha"), conf);
        ASSERT_TRUE(NLusV3Engine::cache_key(target.get(), &key));
        CLusV3Cache::Engine kept{};
        ASSERT_TRUE(cache->find(key, nullptr, 0, &kept));
        EXPECT_EQ(kept.boots, c.boots);
    }
}

}  // namespace
