// A table that never ends (every GetNext answers the next index of the same
// column) cannot keep a walk running: it is cut at the row limit or at the
// time limit, with -7 and one "walk cut" line on the "Zil" log. The limits
// are lowered here so that the cuts come within seconds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "components/get_data.h"
#include "framework/log.h"
#include "snmp/model/packet_list.h"
#include "support/log_capture.h"
#include "framework/owned.h"
#include "support/scripted_agent.h"

namespace {

using zil_test::ScriptedAgent;

constexpr char kColumn1[] = "1.3.6.1.4.1.99999.7.1.1";
constexpr char kColumn2[] = "1.3.6.1.4.1.99999.7.1.2";

struct Result {
    std::int32_t status = 1;
    std::size_t rows = 0;
    std::vector<std::string> cut_lines;
};

Result walk_endless(const ScriptedAgent& agent, const LucWalkLimits& limits, int timeout_ms) {
    Result r;
    std::int32_t status = 0;
    ILucLogSession* session = luc_get_log_manager(&status)->get_session("Zil", &status);
    EXPECT_NE(session, nullptr);
    if (session == nullptr) return r;
    zil_test::LogCapture capture(session, LOG_ERROR);
    EXPECT_TRUE(capture.active());

    luc::Owned<ILucGetData> data(luc_create_get_data(limits));
    EXPECT_NE(data, nullptr);
    if (data == nullptr) return r;
    EXPECT_EQ(data->init({.address = "127.0.0.1", .port = agent.port(), .timeout = timeout_ms}), 0);
    EXPECT_EQ(data->add_oid_string(kColumn1, false), 0);
    EXPECT_EQ(data->add_oid_string(kColumn2, false), 0);
    luc::Owned<ILusObjectList> rows(lus_create_object_list());
    r.status = data->get_data(rows.get(), kColumn1);
    r.rows = rows->count();
    for (const std::string& line : capture.lines())
        if (line.find("walk cut") != std::string::npos) r.cut_lines.push_back(line);
    return r;
}

TEST(WalkLimits, EndlessTableIsCutAfterTheRowLimit) {
    ScriptedAgent::Options o;
    o.behaviour = "endless";
    ScriptedAgent agent(o);
    ASSERT_TRUE(agent.ok()) << agent.error();
    LucWalkLimits limits;
    limits.max_rows = 40;
    const Result r = walk_endless(agent, limits, 2000);
    EXPECT_EQ(r.status, -7);
    EXPECT_EQ(r.rows, 40u);  // the rows read stay with the caller of the component
    EXPECT_EQ(agent.counter("decoded"), 41);
    ASSERT_EQ(r.cut_lines.size(), 1u);
    EXPECT_NE(r.cut_lines[0].find("after 40 rows"), std::string::npos) << r.cut_lines[0];
    EXPECT_NE(r.cut_lines[0].find(" ms"), std::string::npos) << r.cut_lines[0];
}

// Each answer comes just before the exchange's time-out, so no exchange ever
// fails; only the walk's own time limit ends it.
TEST(WalkLimits, SlowEndlessTableIsCutAfterTheTimeLimit) {
    ScriptedAgent::Options o;
    o.behaviour = "endless";
    o.delay_ms = 300;
    ScriptedAgent agent(o);
    ASSERT_TRUE(agent.ok()) << agent.error();
    LucWalkLimits limits;
    limits.max_milliseconds = 1200;
    const Result r = walk_endless(agent, limits, 800);
    EXPECT_EQ(r.status, -7);
    EXPECT_GE(r.rows, 1u);
    EXPECT_LT(r.rows, 20u);
    ASSERT_EQ(r.cut_lines.size(), 1u);
    EXPECT_NE(r.cut_lines[0].find("after " + std::to_string(r.rows) + " rows"), std::string::npos) << r.cut_lines[0];
}

}  // namespace
