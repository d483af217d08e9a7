// Jobs, character sets and job cancelling through the exported functions, in
// a network namespace of this test (the API always talks to port 161):
//   127.0.0.2  snmpsim with the fixtures; the community selects the data
//              ("public"/"private": printer, "printer-charsets": a printer
//              whose job texts are in another character set than its own,
//              "printer-jobs-uneven": job tables of different lengths)
//   127.0.0.3  a scripted agent, started per case, that records every SET it
//              gets and may refuse it
// The SETs are checked on the agent side: the scripted agent's record, and
// snmpsim's write cache read back with snmpget (that cache is shared by all
// communities of one data file, so it cannot tell communities apart).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/printer_api_test.h"
#include "support/scripted_agent.h"
#include "support/snmpsim_agent.h"
#include "support/temp_dir.h"
#include "zil.h"

namespace {

using zil_test::ScriptedAgent;
using zil_test::SnmpsimAgent;

constexpr char kPrinter[] = "127.0.0.2";
constexpr char kScripted[] = "127.0.0.3";
constexpr int32_t kTimeoutMs = 1000;
constexpr int32_t kRetries = 1;
constexpr char kCancelColumn[] = "1.3.6.1.4.1.253.8.76.3.2.1.1";

class JobsApiTest : public zil_test::PrinterApiTest<JobsApiTest> {
public:
    static const char* namespace_suffix() { return "jobs"; }
    static void adjust_printer(SnmpsimAgent::Options& o) {
        o.data = SnmpsimAgent::default_data();
        o.data.emplace_back("printer-charsets", zil_test::fixture_path("printer-charsets.snmprec"));
        o.data.emplace_back("printer-jobs-uneven", zil_test::fixture_path("printer-jobs-uneven.snmprec"));
    }

protected:
    int32_t open(const char* read_community, const char* address = kPrinter) {
        EXPECT_EQ(ZilCommandString(handle_, "CmdSetCommunityGetOption", read_community), 0);
        return ZilInitDevice(handle_, address, ZIL_PROTOCOL_UDP, kTimeoutMs, kRetries);
    }
    // The simulated printer's value at `oid` as seen through `community`.
    static std::string agent_value(const std::string& community, const std::string& oid) {
        zil_test::CommandResult r = zil_test::snmp_tool("snmpget", std::string("udp:") + kPrinter + ":161", community,
                                                        {oid}, "1", netns_name());
        return r.output;
    }
};

TEST_F(JobsApiTest, JobFilters) {
    ASSERT_EQ(open("public"), 0);
    struct Case {
        uint32_t filter;
        int32_t status;
        int32_t count;
    } cases[] = {
        {ZIL_JOBS_ALL, 0, 4},
        {ZIL_JOBS_NOT_17, 0, 3},  // the job whose int_6_9 is 17 is left out
        {ZIL_JOBS_17, 0, 1},
        {3, ZIL_E_INVALID_ARG, 99},
        {0xFFFFFFFFu, ZIL_E_INVALID_ARG, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        int32_t n = 99;
        EXPECT_EQ(ZilGetNumberOfJobInfo(handle_, c.filter, &n), c.status);
        EXPECT_EQ(n, c.count);
    }
    // The list is that of the last successful count (filter 2).
    ZilJobInfo job;
    ASSERT_EQ(ZilGetJobInfo(handle_, 0, &job), 0);
    EXPECT_EQ(job.int_6_9, 17);
    EXPECT_EQ(ZilGetJobInfo(handle_, 1, &job), ZIL_E_INDEX_RANGE);

    // Job identifiers are the raw bytes of IMPLIED indexes, above 127 too.
    int32_t n = 0;
    ASSERT_EQ(ZilGetNumberOfJobInfo(handle_, ZIL_JOBS_ALL, &n), 0);
    const char* expected_ids[] = {"FILE1234", "G\xe9rard01", "H\xfc\xff", "JOB17"};
    for (int32_t i = 0; i < n; ++i) {
        ASSERT_EQ(ZilGetJobInfo(handle_, i, &job), 0);
        EXPECT_STREQ(job.job_id, expected_ids[i]) << i;
    }
}

TEST_F(JobsApiTest, TextsComeThroughTheJobCharacterSet) {
    ASSERT_EQ(open("printer-charsets"), 0);
    int32_t charset = -1;
    // Two localization rows each: the last row decides.
    ASSERT_EQ(ZilGetCharSet(handle_, ZIL_CHARSET_PRINTER, &charset), 0);
    EXPECT_EQ(charset, 3);
    ASSERT_EQ(ZilGetCharSet(handle_, ZIL_CHARSET_JOBS, &charset), 0);
    EXPECT_EQ(charset, 4);
    charset = -1;
    EXPECT_EQ(ZilGetCharSet(handle_, 2, &charset), ZIL_E_INVALID_ARG);
    EXPECT_EQ(charset, -1);

    int32_t n = 0;
    ASSERT_EQ(ZilGetNumberOfJobInfo(handle_, ZIL_JOBS_ALL, &n), 0);
    ASSERT_EQ(n, 3);
    struct Expected {
        int32_t type;
        int32_t int_6_10;
        uint32_t uint_16_5;
        const char* text_6_5;
        const char* text_6_6;
        const char* text_10_7;
        const char* job_id;
        const char* text_6_3;
    } expected[] = {
        // An index of ten bytes gives at most eight.
        {12, -5, 4294967295u, "m\xfcller", "WS-1", "Druck", "12345678", "a.txt"},
        {1, 0, 1u, "b\xe4r", "WS-2", "Kopie", "A", "b.txt"},  // up to the zero byte
        {2, 1, 3u, "c", "WS-3", "Druck", "\xe9t\xe9", "c.txt"},
    };
    for (int32_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        ZilJobInfo job;
        ASSERT_EQ(ZilGetJobInfo(handle_, i, &job), 0);
        const Expected& e = expected[i];
        EXPECT_EQ(job.type, e.type);
        EXPECT_EQ(job.int_6_10, e.int_6_10);
        EXPECT_EQ(job.uint_16_5, e.uint_16_5);
        EXPECT_STREQ(job.text_6_5, e.text_6_5);
        EXPECT_STREQ(job.text_6_6, e.text_6_6);
        EXPECT_STREQ(job.text_10_7, e.text_10_7);
        EXPECT_STREQ(job.job_id, e.job_id);
        EXPECT_STREQ(job.text_6_3, e.text_6_3);
    }

    // DateAndTime values of 4, 11 and 5 bytes: missing bytes count as zero,
    // deci-seconds and time zone are not used.
    ZilJobInfo job;
    ASSERT_EQ(ZilGetJobInfo(handle_, 0, &job), 0);
    struct Date {
        const char* name;
        ZilDateTime got;
        ZilDateTime want;
    } dates[] = {
        {"time_10_10", job.time_10_10, {2008, 6, 18, 0, 0, 0}},
        {"time_16_4", job.time_16_4, {2020, 12, 31, 23, 59, 59}},
        {"time_16_7", job.time_16_7, {2008, 6, 18, 0, 0, 0}},
    };
    for (const Date& d : dates) {
        SCOPED_TRACE(d.name);
        EXPECT_EQ(d.got.year, d.want.year);
        EXPECT_EQ(d.got.month, d.want.month);
        EXPECT_EQ(d.got.day, d.want.day);
        EXPECT_EQ(d.got.hour, d.want.hour);
        EXPECT_EQ(d.got.minutes, d.want.minutes);
        EXPECT_EQ(d.got.seconds, d.want.seconds);
    }
}

// Three jobs in .59.6, two rows of .59.10 (an index of its own) and one row
// of .59.16 at the second job's index: each job gets only its own cells, and
// the job without a .59.10 row has no identifier that could cancel another.
TEST_F(JobsApiTest, JobRowsOfTablesOfDifferentLengths) {
    ASSERT_EQ(open("printer-jobs-uneven"), 0);
    int32_t n = 0;
    ASSERT_EQ(ZilGetNumberOfJobInfo(handle_, ZIL_JOBS_ALL, &n), 0);
    ASSERT_EQ(n, 3);
    struct Expected {
        int32_t type;
        const char* text_6_5;
        const char* text_6_3;
        const char* text_10_7;
        const char* job_id;
        uint32_t uint_16_5;
        uint32_t uint_16_6;
        int16_t year_10_10;
        int16_t year_16_4;
        int16_t year_16_7;
    } expected[] = {
        {1, "owner-1", "one.txt", "Druck", "AA", 0, 0, 2008, 0, 0},
        {2, "owner-2", "two.txt", "Kopie", "BB", 42, 43, 2024, 2010, 2011},
        {3, "owner-3", "three.txt", "", "", 0, 0, 0, 0, 0},
    };
    for (int32_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        ZilJobInfo job;
        ASSERT_EQ(ZilGetJobInfo(handle_, i, &job), 0);
        const Expected& e = expected[i];
        EXPECT_EQ(job.type, e.type);
        EXPECT_STREQ(job.text_6_5, e.text_6_5);
        EXPECT_STREQ(job.text_6_3, e.text_6_3);
        EXPECT_STREQ(job.text_10_7, e.text_10_7);
        EXPECT_STREQ(job.job_id, e.job_id);
        EXPECT_EQ(job.uint_16_5, e.uint_16_5);
        EXPECT_EQ(job.uint_16_6, e.uint_16_6);
        EXPECT_EQ(job.time_10_10.year, e.year_10_10);
        EXPECT_EQ(job.time_16_4.year, e.year_16_4);
        EXPECT_EQ(job.time_16_7.year, e.year_16_7);
    }
}

// An SNMPv1 agent whose last object is the last .59.16 cell of the first job
// answers the next walk step with noSuchName for that column: the walk goes
// on without it, and the second job still comes back.
TEST_F(JobsApiTest, AnSnmpV1ViewEndingInOneColumnKeepsTheOtherRows) {
    ScriptedAgent::Options o;
    o.address = kScripted;
    o.port = 161;
    o.netns = netns_name();
    o.system_only = true;
    ScriptedAgent agent(o);
    ASSERT_TRUE(agent.ok()) << agent.error();
    std::vector<std::string> set = {"1.3.6.1.4.1.253.8.51.3.1.1.1.1", "i", "1",
                                    "1.3.6.1.4.1.253.8.51.4.1.1.7.1.1", "i", "4"};
    const char* const six[][2] = {{"4", "o"}, {"9", "i"}, {"10", "i"}, {"5", "i"}, {"6", "i"}, {"3", "s"}};
    for (int job = 1; job <= 2; ++job) {
        const std::string row = ".1." + std::to_string(job);
        for (const auto& column : six) {
            const std::string value = column[1][0] == 'o' ? "1.3.6.1.4.1.253.8.58.2." + std::to_string(job)
                                      : column[1][0] == 's' ? "job" + std::to_string(job) + ".txt"
                                                            : std::to_string(job);
            set.insert(set.end(), {"1.3.6.1.4.1.253.8.59.6.1.1." + std::string(column[0]) + row, column[1], value});
        }
        const std::string id = ".5.1.74." + std::to_string(48 + job);  // "J1", "J2"
        set.insert(set.end(), {"1.3.6.1.4.1.253.8.59.10.1.1.7" + id, "i", "1"});
        set.insert(set.end(), {"1.3.6.1.4.1.253.8.59.10.1.1.10" + id, "x", "07D80612001E0500"});
    }
    for (const char* column : {"4", "5", "6", "7"}) {
        set.insert(set.end(), {std::string("1.3.6.1.4.1.253.8.59.16.1.1.") + column + ".1.1",
                               column[0] == '5' || column[0] == '6' ? "u" : "x",
                               column[0] == '5' || column[0] == '6' ? "7" : "07D80612001E0500"});
    }
    const zil_test::CommandResult seeded = zil_test::snmp_tool("snmpset", agent.peer(), "private", set, "1", netns_name());
    ASSERT_EQ(seeded.exit_code, 0) << seeded.output;

    ASSERT_EQ(open("public", kScripted), 0);
    int32_t n = 0;
    ASSERT_EQ(ZilGetNumberOfJobInfo(handle_, ZIL_JOBS_ALL, &n), 0);
    ASSERT_EQ(n, 2);
    ZilJobInfo job;
    ASSERT_EQ(ZilGetJobInfo(handle_, 0, &job), 0);
    EXPECT_STREQ(job.job_id, "J1");
    EXPECT_EQ(job.uint_16_5, 7u);
    ASSERT_EQ(ZilGetJobInfo(handle_, 1, &job), 0);
    EXPECT_EQ(job.type, 2);
    EXPECT_EQ(job.int_6_9, 2);
    EXPECT_STREQ(job.text_6_3, "job2.txt");
    EXPECT_STREQ(job.job_id, "J2");
    EXPECT_EQ(job.uint_16_5, 0u);
    EXPECT_EQ(job.time_16_7.year, 0);
}

TEST_F(JobsApiTest, CancelWritesToTheSimulatedPrinter) {
    ASSERT_EQ(open("public"), 0);
    int32_t n = 0;
    ASSERT_EQ(ZilGetNumberOfJobInfo(handle_, ZIL_JOBS_ALL, &n), 0);
    ZilJobInfo job;
    ASSERT_EQ(ZilGetJobInfo(handle_, 2, &job), 0);
    ASSERT_STREQ(job.job_id, "H\xfc\xff");
    const std::string oid = std::string(kCancelColumn) + ".101.3.72.252.255";
    ASSERT_NE(agent_value("private", oid).find("INTEGER: 0"), std::string::npos);

    ASSERT_EQ(ZilCancelJob(handle_, job.job_id), 0);
    EXPECT_NE(agent_value("private", oid).find("INTEGER: 1414"), std::string::npos) << agent_value("private", oid);

    // The SET goes with the write community, taken at the next opening: the
    // "printer-empty" data has no cancel objects, the read community's has.
    ASSERT_EQ(ZilCommandString(handle_, "CmdSetCommunityWrite", "printer-empty"), 0);
    EXPECT_EQ(ZilCancelJob(handle_, "G\xe9rard01"), 0);
    ASSERT_EQ(open("public"), 0);
    EXPECT_EQ(ZilCancelJob(handle_, "G\xe9rard01"), ZIL_E_NOT_AVAILABLE);

    // A job the printer does not know: noSuchName.
    EXPECT_EQ(ZilCancelJob(handle_, "NOSUCHJOB"), ZIL_E_NOT_AVAILABLE);
    EXPECT_EQ(ZilCancelJob(handle_, nullptr), ZIL_E_INVALID_ARG);
}

TEST_F(JobsApiTest, CancelSetOnTheWireAndRefusals) {
    struct Case {
        const char* name;
        const char* behaviour;
        int error_status;
        int32_t expected;
        const char* write_community;  // null: never set
    } cases[] = {
        {"accepted", "normal", 0, 0, nullptr},
        {"noSuchName", "set-error", 2, ZIL_E_NOT_AVAILABLE, nullptr},
        {"noAccess", "set-error", 6, ZIL_E_NOT_AVAILABLE, nullptr},
        // Every other refusal is a refusal too, never a success.
        {"badValue", "set-error", 3, ZIL_E_NOT_AVAILABLE, nullptr},
        {"genErr", "set-error", 5, ZIL_E_NOT_AVAILABLE, nullptr},
        {"readOnly", "set-error", 4, ZIL_E_NOT_AVAILABLE, nullptr},
        {"write community", "normal", 0, 0, "secret"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedAgent::Options o;
        o.behaviour = c.behaviour;
        o.error_status = c.error_status;
        o.address = kScripted;
        o.port = 161;
        o.netns = netns_name();
        ScriptedAgent agent(o);
        ASSERT_TRUE(agent.ok()) << agent.error();
        if (c.write_community != nullptr) {
            ASSERT_EQ(ZilCommandString(handle_, "CmdSetCommunityWrite", c.write_community), 0);
        }
        ASSERT_EQ(open("public", kScripted), 0);
        EXPECT_EQ(ZilCancelJob(handle_, "ABC"), c.expected);
        auto counters = agent.counters();
        // One binding: the cancel object of job "ABC" (non-IMPLIED index,
        // length first), INTEGER 1414, sent with the write community.
        EXPECT_EQ(counters["last_set"], std::string(kCancelColumn) + ".101.3.65.66.67=Integer:1414");
        EXPECT_EQ(counters["last_set_community"], c.write_community ? c.write_community : "private");
    }
}

TEST_F(JobsApiTest, AFailingCountLeavesNoJobsToRead) {
    // A printer whose job character set reads 0, so that every count reads it
    // again: one job (index 5.1.74.49, identifier "J1") and its three texts.
    ScriptedAgent::Options o;
    o.address = kScripted;
    o.port = 161;
    o.netns = netns_name();
    ScriptedAgent agent(o);
    ASSERT_TRUE(agent.ok()) << agent.error();
    const std::string job = ".5.1.74.49";
    const std::string date = "07D80612001E0500";
    const std::string texts = "1.3.6.1.4.1.253.8.51.5.1.1.4.5.";
    const zil_test::CommandResult seeded = zil_test::snmp_tool(
        "snmpset", agent.peer(), "private",
        {"1.3.6.1.4.1.253.8.59.6.1.1.4" + job,  "o", "1.3.6.1.4.1.253.8.58.2.3",
         "1.3.6.1.4.1.253.8.59.6.1.1.9" + job,  "i", "3",
         "1.3.6.1.4.1.253.8.59.6.1.1.10" + job, "i", "0",
         "1.3.6.1.4.1.253.8.59.16.1.1.5" + job, "u", "1",
         "1.3.6.1.4.1.253.8.59.16.1.1.6" + job, "u", "2",
         "1.3.6.1.4.1.253.8.59.6.1.1.5" + job,  "i", "1",
         "1.3.6.1.4.1.253.8.59.6.1.1.6" + job,  "i", "2",
         "1.3.6.1.4.1.253.8.59.10.1.1.7" + job, "i", "3",
         "1.3.6.1.4.1.253.8.59.6.1.1.3" + job,  "s", "a.txt",
         "1.3.6.1.4.1.253.8.59.10.1.1.10" + job, "x", date,
         "1.3.6.1.4.1.253.8.59.16.1.1.4" + job, "x", date,
         "1.3.6.1.4.1.253.8.59.16.1.1.7" + job, "x", date,
         "1.3.6.1.4.1.253.8.51.3.1.1.1.1",      "i", "1",
         "1.3.6.1.4.1.253.8.51.4.1.1.7.1.1",    "i", "0",
         texts + "1.0", "s", "alice", texts + "2.0", "s", "WS-1", texts + "3.0", "s", "Print"},
        "1", netns_name());
    ASSERT_EQ(seeded.exit_code, 0) << seeded.output;

    ASSERT_EQ(open("public", kScripted), 0);
    int32_t n = 0;
    ASSERT_EQ(ZilGetNumberOfJobInfo(handle_, ZIL_JOBS_ALL, &n), 0);
    ASSERT_EQ(n, 1);
    ZilJobInfo record;
    ASSERT_EQ(ZilGetJobInfo(handle_, 0, &record), 0);
    EXPECT_STREQ(record.job_id, "J1");
    EXPECT_STREQ(record.text_6_5, "alice");

    // The printer goes silent: the count fails in its character-set read, and
    // the jobs of the previous count are gone with it.
    agent.stop();
    n = 99;
    EXPECT_EQ(ZilGetNumberOfJobInfo(handle_, ZIL_JOBS_ALL, &n), ZIL_E_TIMEOUT);
    EXPECT_EQ(n, 99);
    EXPECT_EQ(ZilGetJobInfo(handle_, 0, &record), ZIL_E_INDEX_RANGE);
}

}  // namespace
