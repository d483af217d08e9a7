/*
 * Checks a single log session, the exact text of its lines, and the interface queries of the
 * logging objects. Most session tests use a session created outside the manager with a capturing
 * output attached, so they see precisely what would be written. A line passes the level mask, gets
 * a fixed-width header, then indent and message, is cut at the length limit, and goes to each
 * attached output. Helpers turn the variable parts, time and ids, into comparable text. The last
 * part runs one set of query checks over real and null objects and shows that the null objects
 * ignore what they are given.
 */
#include "framework/log_session.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <string>

#include "framework/log_file_output.h"
#include "framework/log_null.h"
#include "framework/log_root_group.h"
#include "framework/log_stdout_output.h"
#include "log_test_util.h"
#include "support/process_ids.h"

namespace {

// Mirrors the id columns of the header: decimal is right-aligned with blanks, hexadecimal is upper
// case with leading zeros. For id 4660 that is "    4660" or "00001234".
std::string format_id(long id, bool hex) {
    char text[32];
    if (hex) {
        std::snprintf(text, sizeof text, "%08lX", id);
    } else {
        std::snprintf(text, sizeof text, "%8ld", id);
    }
    return text;
}

// Placeholders: <P10>/<P16> process id, <T10>/<T16> thread id.
std::string expand(std::string text) {
    // The ids are those of the calling thread, so expand() has to run on the thread that logged
    // the line.
    const long pid = zil_test::current_process_id();
    const long tid = zil_test::current_thread_id();
    const std::pair<const char*, std::string> keys[] = {{"<P10>", format_id(pid, false)},
                                                        {"<P16>", format_id(pid, true)},
                                                        {"<T10>", format_id(tid, false)},
                                                        {"<T16>", format_id(tid, true)}};
    for (const auto& [key, value] : keys) {
        // Searching from the start again is fine because a formatted id contains no placeholder,
        // so each pass leaves one fewer.
        for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key)) {
            text.replace(at, std::string(key).size(), value);
        }
    }
    return text;
}

// Digits of the time column become 'T'.
std::string mask_time(std::string line) {
    // The time column is 23 characters long, ten for the date, one blank and twelve for the time.
    // Digits after it, such as ids or the 42 in the message, stay as they are, and so does a blank
    // column.
    for (std::size_t i = 0; i < 23 && i < line.size(); ++i) {
        // The cast matters because isdigit is undefined for negative char values.
        if (std::isdigit(static_cast<unsigned char>(line[i]))) line[i] = 'T';
    }
    return line;
}

// A session outside the manager, with a capturing output attached.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A session created directly is owned by the test, which must end it with destroy(), as
        // TearDown does.
        session = CLucLogSession::create(name(), nullptr);
        ASSERT_NE(session, nullptr);
        ASSERT_EQ(session->add_output(&capture), 0);
    }
    void TearDown() override {
        if (session != nullptr) session->destroy();
    }
    // Called from SetUp and not from a constructor, so an override in a derived fixture takes
    // effect.
    virtual const char* name() { return "Zil"; }

    CLucLogSession* session = nullptr;
    // Belongs to the fixture, so it outlives the session, which TearDown destroys while this
    // output is still attached.
    CCaptureOutput capture;
};

// One header layout: the settings, the level passed to log(), and the expected line, with T for
// time digits and placeholders for ids.
struct HeaderCase {
    const char* name;
    std::int32_t columns;
    std::int32_t radix;
    std::int32_t level;
    const char* expected;
};

class HeaderFormat : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderFormat, LineHasFixedLayout) {
    const HeaderCase c = GetParam();
    CCaptureOutput capture;
    CLucLogSession* session = CLucLogSession::create(c.name, nullptr);
    ASSERT_NE(session, nullptr);
    session->add_output(&capture);
    // The full mask lets each level in the table through, so a mismatch points to the format and
    // not to filtering.
    session->set_level(LOG_ALL);
    session->set_columns(c.columns);
    ASSERT_EQ(session->set_radix(c.radix), 0);
    EXPECT_EQ(session->log(c.level, "msg %d", 42), 0);
    ASSERT_EQ(capture.lines.size(), 1u);
    // The two sides are prepared differently: the real line has its time digits masked, and the
    // expected text has its ids filled in.
    EXPECT_EQ(mask_time(capture.lines[0]), expand(c.expected));
    session->destroy();
}

// The cases pin down several rules. Radix changes nothing when both id columns are off. Names are
// padded or cut to 16 characters, so "abcdefghijklmnopqrst" ends at p. Level names take five
// characters, as in "Warn ". A level without a name, such as 3 or LOG_ERROR combined with
// LOG_TRACE, drops the whole level column together with its comma.
INSTANTIATE_TEST_SUITE_P(
    ColumnsRadixLevels, HeaderFormat,
    ::testing::Values(
        HeaderCase{"Zil", 7, 10, LOG_ERROR, "TTTT/TT/TT TT:TT:TT:TTT, <P10>, <T10>, Zil             , Error, msg 42"},
        HeaderCase{"snmp", 7, 16, LOG_WARN, "TTTT/TT/TT TT:TT:TT:TTT, <P16>, <T16>, snmp            , Warn , msg 42"},
        HeaderCase{"socket", 0, 10, LOG_INFO,
                   "                       ,         ,         , socket          , Info , msg 42"},
        HeaderCase{"socket", 0, 16, LOG_INFO,
                   "                       ,         ,         , socket          , Info , msg 42"},
        HeaderCase{"Zil", LOG_COLUMN_PROCESS, 16, LOG_DEBUG,
                   "                       , <P16>,         , Zil             , Debug, msg 42"},
        HeaderCase{"Zil", LOG_COLUMN_TIME | LOG_COLUMN_THREAD, 10, LOG_TRACE,
                   "TTTT/TT/TT TT:TT:TT:TTT,         , <T10>, Zil             , Trace, msg 42"},
        HeaderCase{"abcdefghijklmnopqrst", 0, 10, LOG_ALL,
                   "                       ,         ,         , abcdefghijklmnop, All  , msg 42"},
        HeaderCase{"Zil", 0, 10, 3, "                       ,         ,         , Zil             , msg 42"},
        HeaderCase{"Zil", 0, 10, LOG_ERROR | LOG_TRACE,
                   "                       ,         ,         , Zil             , msg 42"}));

TEST(HeaderFormatTime, TimeColumnIsLocalTimeWithMilliseconds) {
    // One character more than the line limit leaves room for the terminating zero.
    char line[CLucLogSession::kLineLimit + 1];
    const time_t before = time(nullptr);
    const std::size_t len = CLucLogSession::format_header(line, "Zil", LOG_ERROR, LOG_COLUMN_TIME, 10);
    ASSERT_GT(len, 23u);
    const tm local = *std::localtime(&before);
    char year[16];
    std::snprintf(year, sizeof year, "%04d/", local.tm_year + 1900);
    EXPECT_EQ(std::string(line, 5), year);
    // The date fills positions 0 to 9, a blank follows at 10, and the colon at 19 separates
    // seconds from the three millisecond digits at 20 to 22.
    EXPECT_EQ(line[10], ' ');
    EXPECT_EQ(line[19], ':');
    EXPECT_EQ(std::string(line + 23, 2), ", ");
}

struct LevelCase {
    std::int32_t mask;
    std::int32_t level;
    bool written;
};

// Adds parameters to the ordinary session fixture, so each case starts with a new session and an
// empty capture.
class LevelFilter : public SessionTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelFilter, WritesOnlyWhenLevelMeetsMask) {
    const LevelCase c = GetParam();
    session->set_level(c.mask);
    EXPECT_EQ(session->get_level(), c.mask);
    // A line that is filtered out still returns 0, so callers cannot tell from the result whether
    // it was written.
    EXPECT_EQ(session->log(c.level, "x"), 0);
    EXPECT_EQ(capture.lines.size(), c.written ? 1u : 0u);
}

// One shared bit between mask and level is enough: mask LOG_INFO accepts LOG_INFO combined with
// LOG_WARN. Level 0 has no bits, so even mask LOG_ALL drops it.
INSTANTIATE_TEST_SUITE_P(Masks, LevelFilter,
                         ::testing::Values(LevelCase{0, LOG_ERROR, false}, LevelCase{0, LOG_ALL, false},
                                           LevelCase{LOG_ERROR, LOG_ERROR, true}, LevelCase{LOG_ERROR, LOG_WARN, false},
                                           LevelCase{LOG_INFO, LOG_INFO | LOG_WARN, true},
                                           LevelCase{LOG_DEBUG, LOG_TRACE, false}, LevelCase{LOG_ALL, 0, false},
                                           LevelCase{LOG_TRACE, LOG_ALL, true}));

TEST_F(SessionTest, MessageIsCutAtTheLineLimit) {
    session->set_level(LOG_ALL);
    session->set_columns(0);
    const std::string longer(2000, 'x');
    EXPECT_EQ(session->log(LOG_ERROR, "%s", longer.c_str()), 0);
    ASSERT_EQ(capture.lines.size(), 1u);
    const std::string& line = capture.lines[0];
    // The limit covers the whole line. The header takes 70 characters, 63 up to the level plus
    // seven for "Error, ", so 954 of the 2000 x characters remain.
    EXPECT_EQ(line.size(), 1024u);
    EXPECT_EQ(line.back(), 'x');
    EXPECT_EQ(line.find("Error, xxx"), 63u);

    // An indent longer than the line leaves no room for the message.
    session->set_indent(1000);
    EXPECT_EQ(session->log(LOG_ERROR, "tail"), 0);
    ASSERT_EQ(capture.lines.size(), 2u);
    EXPECT_EQ(capture.lines[1].size(), 1024u);
    EXPECT_EQ(capture.lines[1].find("tail"), std::string::npos);
    EXPECT_EQ(capture.lines[1].back(), ' ');
}

TEST_F(SessionTest, NullFormatWritesPlaceholder) {
    session->set_level(LOG_ALL);
    session->set_columns(0);
    EXPECT_EQ(session->log(LOG_ERROR, nullptr), 0);
    // No va_start stands behind this list, so log_v has to deal with the null format before it
    // reads an argument.
    va_list none{};
    EXPECT_EQ(session->log_v(LOG_WARN, nullptr, none), 0);
    ASSERT_EQ(capture.lines.size(), 2u);
    const std::string text = "(client was about to output null message...)";
    EXPECT_EQ(capture.lines[0], "                       ,         ,         , Zil             , Error, " + text);
    EXPECT_EQ(capture.lines[1].substr(capture.lines[1].size() - text.size()), text);
}

TEST_F(SessionTest, IndentIsFourBlanksPerStep) {
    session->set_level(LOG_ALL);
    session->set_columns(0);
    // Two steps give eight blanks, which with the one after the comma makes the nine in the text
    // expected below.
    session->set_indent(2);
    EXPECT_EQ(session->get_indent(), 2);
    session->log(LOG_INFO, "in");
    // A negative indent is accepted and acts as no indent.
    session->set_indent(-3);
    session->log(LOG_INFO, "neg");
    ASSERT_EQ(capture.lines.size(), 2u);
    EXPECT_NE(capture.lines[0].find("Info ,         in"), std::string::npos);
    EXPECT_NE(capture.lines[1].find("Info , neg"), std::string::npos);
}

TEST_F(SessionTest, RadixOnlyTenOrSixteen) {
    EXPECT_EQ(session->get_radix(), 10);
    EXPECT_EQ(session->set_radix(8), luc::kInvalidArg);
    EXPECT_EQ(session->get_radix(), 10);
    EXPECT_EQ(session->set_radix(16), 0);
    EXPECT_EQ(session->get_radix(), 16);
    // Tried while the radix is 16, to show that a refused value leaves the current one alone and
    // does not bring back the default 10.
    EXPECT_EQ(session->set_radix(0), luc::kInvalidArg);
    EXPECT_EQ(session->get_radix(), 16);
}

TEST_F(SessionTest, OutputsDeduplicatedByInstanceName) {
    // Has the same instance name as the output attached in SetUp. Adding it reports success, yet
    // it receives nothing, because the first output of a name stays.
    CCaptureOutput twin("capture");
    CCaptureOutput other("other");
    EXPECT_EQ(session->add_output(nullptr), luc::kInvalidArg);
    EXPECT_EQ(session->add_output(&capture), 0);
    EXPECT_EQ(session->add_output(&twin), 0);
    EXPECT_EQ(session->add_output(&other), 0);
    session->set_level(LOG_ERROR);
    session->log(LOG_ERROR, "once");
    EXPECT_EQ(capture.lines.size(), 1u);
    EXPECT_TRUE(twin.lines.empty());
    EXPECT_EQ(other.lines.size(), 1u);
}

TEST_F(SessionTest, EveryOutputCalledAndLastFailureReturned) {
    // The second argument is the result that write() returns; the line is recorded all the same,
    // so the counts below show that each output was reached.
    CCaptureOutput failing_a("a", luc::kLoadFailed);
    CCaptureOutput failing_b("b", luc::kNotAvailable);
    CCaptureOutput last("c");
    session->add_output(&failing_a);
    session->add_output(&failing_b);
    session->add_output(&last);
    session->set_level(LOG_ERROR);
    // The outputs run in the order they were added. The result of b replaces that of a, and the
    // later success of c does not clear it.
    EXPECT_EQ(session->log(LOG_ERROR, "x"), luc::kNotAvailable);
    EXPECT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(failing_a.lines.size(), 1u);
    EXPECT_EQ(failing_b.lines.size(), 1u);
    EXPECT_EQ(last.lines.size(), 1u);
}

TEST_F(SessionTest, ResetRestoresDefaultsAndKeepsName) {
    session->set_level(LOG_ALL);
    session->set_indent(3);
    session->set_columns(1);
    session->set_radix(16);
    session->reset();
    EXPECT_STREQ(session->get_name(), "Zil");
    EXPECT_EQ(session->get_level(), 0);
    EXPECT_EQ(session->get_indent(), 0);
    EXPECT_EQ(session->get_columns(), 7);
    EXPECT_EQ(session->get_radix(), 10);
    // The reset also put the level back to 0, so it is raised again; otherwise an empty capture
    // would prove nothing about the outputs.
    session->set_level(LOG_ALL);
    session->set_columns(0);
    session->log(LOG_ERROR, "after");
    EXPECT_TRUE(capture.lines.empty());  // outputs were emptied
    session->add_output(&capture);
    session->log(LOG_ERROR, "after");
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_NE(capture.lines[0].find("Error, after"), std::string::npos);  // no indent left
    EXPECT_EQ(session->reserved(), luc::kNotFound);
}

TEST_F(SessionTest, TraceScopeLogsEnterAndExit) {
    session->set_level(LOG_TRACE);
    session->set_columns(0);
    {
        // Logs "enter" when constructed and "exit" when destroyed, so the inner block decides
        // where the exit line falls relative to "inside".
        CLucTraceScope scope(session, "SessionDispatcher::send_broad_cast_sync");
        session->log(LOG_TRACE, "inside");
    }
    CLucTraceScope nothing(nullptr, "x");  // no session: nothing to do
    ASSERT_EQ(capture.lines.size(), 3u);
    EXPECT_NE(capture.lines[0].find("Trace, [SessionDispatcher::send_broad_cast_sync] enter."), std::string::npos);
    EXPECT_NE(capture.lines[1].find("Trace, inside"), std::string::npos);
    EXPECT_NE(capture.lines[2].find("Trace, [SessionDispatcher::send_broad_cast_sync] exit."), std::string::npos);
}

// Query answers of every logging object.
struct QueryCase {
    // Unused entries of the two identifier arrays are null and are skipped by the test. The make
    // pointer has a second use: it tells the cleanup which kind of object it is dealing with.
    const char* label;
    ILucUnknown* (*make)();
    const char* answered[4];
    const char* refused[3];
};

CLucLogRootGroup g_root;
// The root answers as both a session and a group, so the cast names the session side as its
// primary interface.
ILucUnknown* make_root() { return static_cast<ILucLogSession*>(&g_root); }
ILucUnknown* make_null_session() { return luc_null_log_session(); }
ILucUnknown* make_null_standard() { return luc_null_standard_output(); }
ILucUnknown* make_null_file() { return luc_null_file_output(); }
// Each call creates a new object that the test must dispose of, and the same holds for the file
// and stdout makers below; the makers above return shared ones.
ILucUnknown* make_session() { return CLucLogSession::create("q", nullptr); }
ILucUnknown* make_file() { return luc_create_log_file_output("f", nullptr); }
ILucUnknown* make_stdout() { return luc_stdout_output_factory()->create("s", nullptr); }

class QueryAnswers : public ::testing::TestWithParam<QueryCase> {};

TEST_P(QueryAnswers, AnswersOwnIdentifiersOnly) {
    const QueryCase& c = GetParam();
    ILucUnknown* object = c.make();
    ASSERT_NE(object, nullptr);
    void* out = nullptr;
    ASSERT_EQ(object->query_interface(kIidLucUnknown, &out), 0);
    EXPECT_EQ(out, static_cast<void*>(object)) << "base answers the primary interface";
    for (const char* iid : c.answered) {
        if (iid == nullptr) continue;
        out = nullptr;
        EXPECT_EQ(object->query_interface(iid, &out), 0) << iid;
        EXPECT_NE(out, nullptr);
        void* outer = nullptr;
        // The outer query must give the same pointer as the normal one, so callers may use either.
        EXPECT_EQ(object->query_interface_outer(iid, &outer), 0);
        EXPECT_EQ(out, outer);
    }
    for (const char* iid : c.refused) {
        if (iid == nullptr) continue;
        // Pointing the variable at itself gives a non-null start value, so the null found
        // afterwards must have been written by the refused query.
        out = &out;
        EXPECT_EQ(object->query_interface(iid, &out), luc::kNoInterface) << iid;
        EXPECT_EQ(out, nullptr);
    }
    // Identifiers compare case-sensitively: the upper-case form is refused even by the outputs
    // that answer the normal spelling.
    std::string upper = kIidLucLogOutput;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    out = &out;
    EXPECT_EQ(object->query_interface(upper.c_str(), &out), luc::kNoInterface);
    EXPECT_EQ(object->query_interface(kIidLucUnknown, nullptr), luc::kInvalidArg);
    // Unlike an unknown identifier, which clears the result, a null identifier leaves it
    // untouched.
    out = &out;
    EXPECT_EQ(object->query_interface(nullptr, &out), luc::kInvalidArg);
    EXPECT_EQ(out, static_cast<void*>(&out)) << "a refused query changes nothing";
    EXPECT_EQ(object->unsupported_entry(), luc::kNotSupported);

    // Sessions are ended with destroy() and not through release(). The cast passes through
    // ILucLogSession, the interface the maker returned.
    if (c.make == make_session) {
        static_cast<CLucLogSession*>(static_cast<ILucLogSession*>(object))->destroy();
    } else {
        object->release();  // deletes created outputs, ignored by the static ones
    }
}

INSTANTIATE_TEST_SUITE_P(
    LogObjects, QueryAnswers,
    ::testing::Values(
        QueryCase{"session", make_session, {kIidLucLogSession, kIidLucLogSessionClass}, {kIidLucLogGroup, kIidLucLogOutput}},
        QueryCase{"root", make_root, {kIidLucLogSession, kIidLucLogGroup, kIidLucLogRootGroupClass},
                  {kIidLucLogSessionClass, kIidLucLogOutput}},
        QueryCase{"null_session", make_null_session, {kIidLucLogSession, kIidLucLogGroup},
                  {kIidLucLogSessionClass, kIidLucLogRootGroupClass}},
        QueryCase{"null_standard", make_null_standard, {kIidLucLogOutput}, {kIidLucLogFileOutput, kIidLucLogSession}},
        QueryCase{"null_file", make_null_file, {kIidLucLogOutput, kIidLucLogFileOutput}, {kIidLucLogSession}},
        QueryCase{"file", make_file, {kIidLucLogOutput, kIidLucLogFileOutput}, {kIidLucLogSession}},
        QueryCase{"stdout", make_stdout, {kIidLucLogOutput}, {kIidLucLogFileOutput}}),
    [](const ::testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.label); });

TEST(NullObjects, AcceptEverythingAndWriteNothing) {
    ILucLogSession* null_session = luc_null_log_session();
    EXPECT_STREQ(null_session->get_name(), "null_session");
    EXPECT_EQ(null_session->add_output(nullptr), 0);
    // The setter is accepted but stores nothing, so the level reads 0 afterwards. Radix 3 is
    // likewise accepted, though a real session would refuse it.
    null_session->set_level(LOG_ALL);
    EXPECT_EQ(null_session->get_level(), 0);
    EXPECT_EQ(null_session->get_radix(), 10);
    EXPECT_EQ(null_session->set_radix(3), 0);
    EXPECT_EQ(null_session->log(LOG_ERROR, "x"), 0);
    EXPECT_EQ(luc_null_log_group()->attach(null_session), 0);
    EXPECT_EQ(luc_null_log_group()->detach(null_session), nullptr);

    ILucLogFileOutput* null_file = luc_null_file_output();
    EXPECT_STREQ(null_file->get_type(), "null_file");
    EXPECT_STREQ(null_file->get_name(), "null_file");
    EXPECT_TRUE(null_file->set_max_size(1));
    // Even a null path succeeds here, so code holding the null file output needs no special case
    // for it.
    EXPECT_EQ(null_file->set_path(nullptr), 0);
    EXPECT_EQ(null_file->write("x"), 0);
    EXPECT_STREQ(luc_null_standard_output()->get_type(), "null_standard");
    EXPECT_STREQ(luc_null_standard_output()->get_name(), "null_standard");
}

}  // namespace
