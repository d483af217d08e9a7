/*
 * Checks the process-wide log manager: how it hands out sessions, groups and outputs by name, and
 * what a reset undoes. Most tests ask the manager for a session, attach an output that collects
 * lines or writes a file, set a level, log through the session or through luc_log, and compare
 * what arrived. The root session, named "All", passes its settings and outputs on to member
 * sessions, so many tests configure the root and observe a member. Because the manager is shared
 * by the whole process, the fixture resets it around each test. The later tests cover module
 * holders, concurrent logging and real standard output.
 */
#include "framework/log_manager.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "framework/log_null.h"
#include "framework/log_root_group.h"
#include "framework/log_session.h"
#include "log_test_util.h"

namespace {

// The manager is process-wide: every test starts and ends with it reset.
class LogManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A null status pointer is accepted here; the fatal assertion on the next line stops the
        // test body from running with a null manager.
        manager = luc_get_log_manager(nullptr);
        ASSERT_NE(manager, nullptr);
        manager->reset();
    }
    void TearDown() override { manager->reset(); }

    // Looks the root up by name on each call instead of keeping a pointer, so the tests can go on
    // using it after they reset the manager.
    ILucLogSession* root() { return manager->get_session("All", nullptr); }

    ILucLogManager* manager = nullptr;
};

TEST_F(LogManagerTest, ManagerIsOneObjectAndStatusIsWritten) {
    // Starts at a value that is not a result code expected here, so reading 0 afterwards proves
    // that the call wrote it.
    std::int32_t status = -99;
    EXPECT_EQ(luc_get_log_manager(&status), manager);
    EXPECT_EQ(status, 0);
}

TEST_F(LogManagerTest, DefaultsWriteNothing) {
    // No session has been requested yet, so this also shows that logging to an unused name
    // succeeds quietly.
    EXPECT_EQ(luc_log("Zil", LOG_ERROR, "pGetData->init() %d", -3), 0);
    std::int32_t status = -99;
    ILucLogSession* zil = manager->get_session("Zil", &status);
    EXPECT_EQ(status, 0);
    EXPECT_STREQ(zil->get_name(), "Zil");
    EXPECT_EQ(luc_log("Zil", LOG_ERROR, "again"), 0);
    EXPECT_EQ(manager->get_session("Zil", nullptr), zil) << "created once";
    EXPECT_EQ(zil->get_level(), 0);
    // Column mask 7 turns on the time, process and thread columns together.
    EXPECT_EQ(zil->get_columns(), 7);
    EXPECT_EQ(zil->get_radix(), 10);
    EXPECT_EQ(zil->get_indent(), 0);

    CCaptureOutput capture;
    // With an output attached, the level mask of 0 is the one thing left that keeps the line out:
    // LOG_ALL shares no bit with it.
    EXPECT_EQ(zil->add_output(&capture), 0);
    EXPECT_EQ(luc_log("Zil", LOG_ALL, "x"), 0);
    EXPECT_TRUE(capture.lines.empty());
}

TEST_F(LogManagerTest, GetSessionNameRulesAndOutput) {
    std::int32_t status = 0;
    // A null name still yields a usable object, the shared null session; the error shows up in the
    // status alone.
    EXPECT_EQ(manager->get_session(nullptr, &status), luc_null_log_session());
    EXPECT_EQ(status, luc::kInvalidArg);
    EXPECT_STREQ(root()->get_name(), "All");
    ILucLogSession* lower = manager->get_session("zil", nullptr);
    ILucLogSession* upper = manager->get_session("Zil", nullptr);
    EXPECT_NE(lower, upper) << "names compare case-sensitively";

    CCaptureOutput capture;
    // This overload finds or creates the session and attaches the output in one call.
    ILucLogSession* with_output = manager->get_session("snmp", &capture, &status);
    EXPECT_EQ(status, 0);
    with_output->set_level(LOG_ERROR);
    with_output->set_columns(0);
    EXPECT_EQ(luc_log("snmp", LOG_ERROR, "decode error: unknown pdu type."), 0);
    ASSERT_EQ(capture.lines.size(), 1u);
    // With columns 0 the three leading columns stay as blanks of their usual width (23, 8 and 8),
    // so the session name begins at the same position whatever the mask.
    EXPECT_EQ(capture.lines[0],
              "                       ,         ,         , snmp            , Error, decode error: unknown pdu type.");
}

TEST_F(LogManagerTest, RootSettingsReachSessionsBeforeAndAfter) {
    // One session exists before the root is configured and one is created afterwards, which covers
    // both ways settings travel: pushed to current members and copied to a new one.
    ILucLogSession* before = manager->get_session("before", nullptr);
    CCaptureOutput capture;
    ILucLogSession* all = root();
    all->set_level(LOG_ALL);
    all->set_columns(0);
    EXPECT_EQ(all->set_radix(16), 0);
    all->set_indent(1);
    EXPECT_EQ(all->add_output(&capture), 0);
    EXPECT_EQ(all->add_output(nullptr), luc::kInvalidArg);
    ILucLogSession* after = manager->get_session("after", nullptr);

    for (ILucLogSession* session : {before, after}) {
        EXPECT_EQ(session->get_level(), LOG_ALL);
        EXPECT_EQ(session->get_columns(), 0);
        EXPECT_EQ(session->get_radix(), 16);
        EXPECT_EQ(session->get_indent(), 1);
    }
    EXPECT_EQ(luc_log("before", LOG_WARN, "b"), 0);
    EXPECT_EQ(luc_log("after", LOG_WARN, "a"), 0);
    ASSERT_EQ(capture.lines.size(), 2u);
    // Indent 1 adds four blanks, so five stand between the comma and the message: one from the
    // separator and four from the indent.
    EXPECT_NE(capture.lines[0].find(", before          , Warn ,     b"), std::string::npos);
    EXPECT_NE(capture.lines[1].find(", after           , Warn ,     a"), std::string::npos);

    // The root never writes lines itself.
    EXPECT_EQ(all->log(LOG_ERROR, "x"), luc::kNotFound);
    EXPECT_EQ(all->reserved(), luc::kNotFound);
    EXPECT_EQ(capture.lines.size(), 2u);
    all->release();  // ignored: the root belongs to the manager
    EXPECT_STREQ(root()->get_name(), "All");
}

TEST_F(LogManagerTest, RootStoresAnyRadixAndDuplicateOutputIsKeptOnce) {
    // The root stores radix 8 although a member accepts just 10 or 16, so the two disagree here
    // until the root is set to 10 again.
    ILucLogSession* member = manager->get_session("m", nullptr);
    ILucLogSession* all = root();
    EXPECT_EQ(all->set_radix(8), 0);
    EXPECT_EQ(all->get_radix(), 8);
    EXPECT_EQ(member->get_radix(), 10) << "members refuse an invalid radix";
    EXPECT_EQ(all->set_radix(10), 0);

    // Both outputs carry the instance name "dup". The member already has the first one through the
    // root, so adding the second returns 0 but leaves it unattached, and the line arrives once.
    CCaptureOutput first("dup"), second("dup");
    member->set_level(LOG_ERROR);
    EXPECT_EQ(all->add_output(&first), 0);
    EXPECT_EQ(all->add_output(&second), 0);
    EXPECT_EQ(member->add_output(&second), 0);
    luc_log("m", LOG_ERROR, "one");
    EXPECT_EQ(first.lines.size(), 1u);
    EXPECT_TRUE(second.lines.empty());
}

TEST_F(LogManagerTest, QueryGroupAnswers) {
    std::int32_t status = -99;
    ILucLogGroup* group = manager->query_group("All", &status);
    EXPECT_EQ(status, 0);
    ASSERT_NE(group, nullptr);
    void* as_root = nullptr;
    EXPECT_EQ(group->query_interface(kIidLucLogRootGroupClass, &as_root), 0);

    // Creates the session first, so the next query meets a name that exists but is not a group
    // (kFailed), as opposed to "nobody", which does not exist at all (kNotFound).
    manager->get_session("Zil", nullptr);
    EXPECT_EQ(manager->query_group("Zil", &status), nullptr);
    EXPECT_EQ(status, luc::kFailed);
    EXPECT_EQ(manager->query_group("nobody", &status), nullptr);
    EXPECT_EQ(status, luc::kNotFound);
    // A null name is answered with the null group, whereas the two failures above return a null
    // pointer. Callers have to be ready for both.
    EXPECT_EQ(manager->query_group(nullptr, &status), luc_null_log_group());
    EXPECT_EQ(status, luc::kInvalidArg);
    EXPECT_EQ(manager->query_group2("All", &status), group);
}

TEST_F(LogManagerTest, DetachAndAttachThroughTheGroup) {
    ILucLogGroup* group = manager->query_group("All", nullptr);
    ASSERT_NE(group, nullptr);
    ILucLogSession* session = manager->get_session("s", nullptr);
    EXPECT_EQ(group->attach(session), 0) << "already a member";
    // detach returns the session it removed and nullptr if it was not a member, which makes the
    // result usable as a membership test.
    EXPECT_EQ(group->detach(session), session);
    EXPECT_EQ(group->detach(session), nullptr);
    // Changed while the session is outside the group: it stays at 0 until attach brings it to
    // LOG_WARN.
    root()->set_level(LOG_WARN);
    EXPECT_EQ(session->get_level(), 0) << "detached sessions keep their settings";
    EXPECT_EQ(group->attach(session), 0);
    EXPECT_EQ(session->get_level(), LOG_WARN) << "attach copies the root's settings";
    EXPECT_EQ(group->attach(nullptr), luc::kInvalidArg);
    // The root is refused as a member of its own group.
    EXPECT_EQ(group->attach(root()), luc::kInvalidArg);
}

TEST_F(LogManagerTest, GetOutputAndFindOutputRules) {
    // Instance names are shared by all output types. Once "x" is a file output, asking for a
    // stdout output called "x" gives the null object of the requested type, not a second output.
    ILucLogOutput* file = manager->get_output("file", "x");
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->get_type(), "file");
    EXPECT_STREQ(file->get_name(), "x");
    EXPECT_EQ(manager->get_output("file", "x"), file);
    EXPECT_EQ(manager->get_output("stdout", "x"), luc_null_standard_output());
    ILucLogOutput* out = manager->get_output("stdout", "y");
    EXPECT_STREQ(out->get_type(), "stdout");
    EXPECT_EQ(manager->get_output("file", "y"), luc_null_file_output());

    // A missing type falls back to the null standard output, while a missing name falls back to
    // the null object of the given type.
    EXPECT_EQ(manager->get_output(nullptr, "z"), luc_null_standard_output());
    EXPECT_EQ(manager->get_output("file", nullptr), luc_null_file_output());
    EXPECT_EQ(manager->get_output("stdout", nullptr), luc_null_standard_output());
    // An unknown type gives a null pointer, with or without a name, so this result must be checked
    // before use.
    EXPECT_EQ(manager->get_output("syslog", "z"), nullptr);
    EXPECT_EQ(manager->get_output("syslog", nullptr), nullptr);

    std::int32_t status = -99;
    EXPECT_EQ(manager->find_output("x", &status), file);
    EXPECT_EQ(status, 0);
    // An unknown name counts as success and yields the null standard output; the status alone
    // cannot tell a caller that nothing was found.
    EXPECT_EQ(manager->find_output("none", &status), luc_null_standard_output());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(manager->find_output(nullptr, &status), luc_null_standard_output());
    EXPECT_EQ(status, luc::kInvalidArg);
}

TEST_F(LogManagerTest, RegisteredFactoryServesItsType) {
    class CCaptureFactory final : public ILucLogOutputFactory {
    public:
        // The nested class is declared further down; that works because member function bodies are
        // compiled as if the enclosing class were complete.
        ILucLogOutput* create(const char* name, const ILucLogParameters*) override {
            return name != nullptr ? new CCaptureOutputOwned(name) : nullptr;
        }
        const char* get_type() override { return "capture"; }

    private:
        class CCaptureOutputOwned final : public CLucUnknownBase<ILucLogOutput> {
        public:
            explicit CCaptureOutputOwned(const char* name) : m_name(name) {}
            std::int32_t query_interface(LucIid iid, void** out) override {
                return luc_query_table(iid, out, {{kIidLucUnknown, static_cast<ILucLogOutput*>(this)}});
            }
            // Instances come from new in create(), so release() ends their life and the pointer
            // must not be used afterwards.
            void release() override { delete this; }
            const char* get_type() override { return "capture"; }
            const char* get_name() override { return m_name.c_str(); }
            std::int32_t write(const char*) override { return 0; }

        private:
            std::string m_name;
        };
    };
    static CCaptureFactory factory;  // factories stay registered across reset
    // Keeps the same factory from being registered twice when the test runs repeatedly in one
    // process.
    static bool registered = false;
    if (!registered) {
        EXPECT_EQ(manager->register_factory(&factory), 0);
        registered = true;
    }
    EXPECT_EQ(manager->register_factory(nullptr), luc::kInvalidArg);
    ILucLogOutput* output = manager->get_output("capture", "c1");
    ASSERT_NE(output, nullptr);
    EXPECT_STREQ(output->get_type(), "capture");
    // The second request returns the existing instance instead of a new one from the factory.
    EXPECT_EQ(manager->get_output("capture", "c1"), output);
    // reset() in TearDown releases it.
}

TEST_F(LogManagerTest, ResetEndsOutputsAndSessions) {
    CScratchDir dir;
    ASSERT_TRUE(dir.ok());
    ILucLogOutput* output = manager->get_output("file", "f");
    // get_output returns the general output interface; the path is set through the file interface,
    // which has to be queried first.
    void* as_file = nullptr;
    ASSERT_EQ(output->query_interface(kIidLucLogFileOutput, &as_file), 0);
    ASSERT_EQ(static_cast<ILucLogFileOutput*>(as_file)->set_path(dir.file("r.log").c_str()), 0);
    ILucLogSession* session = manager->get_session("Zil", nullptr);
    root()->set_level(LOG_ALL);
    ASSERT_EQ(root()->add_output(output), 0);
    EXPECT_EQ(luc_log("Zil", LOG_INFO, "before reset"), 0);
    // The file is read while its output is still in use, so the line must have reached it by the
    // time luc_log returns.
    EXPECT_EQ(split_lines(read_file(dir.file("r.log"))).size(), 1u);

    manager->reset();
    std::int32_t status = -99;
    EXPECT_EQ(manager->find_output("f", &status), luc_null_standard_output());
    EXPECT_EQ(root()->get_level(), 0);
    ILucLogSession* again = manager->get_session("Zil", nullptr);
    EXPECT_EQ(again->get_level(), 0);
    // Returns 0 although nothing is written: the new root is back at level 0 and has no outputs,
    // so the file still holds one line below.
    EXPECT_EQ(luc_log("Zil", LOG_INFO, "after reset"), 0);
    // A pointer handed out before the reset stays safe to use and writes nothing.
    EXPECT_EQ(session->log(LOG_INFO, "stale"), 0);
    EXPECT_EQ(split_lines(read_file(dir.file("r.log"))).size(), 1u);
    ILucLogGroup* group = manager->query_group("All", nullptr);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->detach(again), again) << "the new session is a member of the root";
}

TEST_F(LogManagerTest, ModuleHoldersFollowReset) {
    // The holder and the manager must agree on one session object, otherwise settings made by name
    // would miss lines logged through the holder.
    ILucLogSession* snmp = luc_snmp_log().session();
    ASSERT_NE(snmp, nullptr);
    EXPECT_STREQ(snmp->get_name(), "snmp");
    EXPECT_EQ(luc_snmp_log().session(), snmp);
    EXPECT_EQ(manager->get_session("snmp", nullptr), snmp);
    EXPECT_STREQ(luc_socket_log().session()->get_name(), "socket");
    EXPECT_STREQ(luc_socket_log().module(), "socket");

    manager->reset();
    CCaptureOutput capture;
    // Settings are made on the session obtained by name, then the line is logged through the
    // holder; it arrives only if the holder dropped its session from before the reset.
    ILucLogSession* live = manager->get_session("snmp", &capture, nullptr);
    live->set_level(LOG_ERROR);
    EXPECT_EQ(luc_snmp_log().session(), live) << "the holder resolves again after a reset";
    luc_snmp_log().session()->log(LOG_ERROR, "encode error:oid size is 1.");
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_NE(capture.lines[0].find("encode error:oid size is 1."), std::string::npos);
}

TEST_F(LogManagerTest, HoldersAndLoggingFromManyThreads) {
    CScratchDir dir;
    ASSERT_TRUE(dir.ok());
    ILucLogOutput* output = manager->get_output("file", "mt");
    void* as_file = nullptr;
    ASSERT_EQ(output->query_interface(kIidLucLogFileOutput, &as_file), 0);
    ASSERT_EQ(static_cast<ILucLogFileOutput*>(as_file)->set_path(dir.file("mt.log").c_str()), 0);
    // Level and output are set on the root before any thread starts, so the sessions the threads
    // bring into use inherit them.
    root()->set_level(LOG_ALL);
    root()->add_output(output);

    constexpr int kThreads = 4, kLines = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                // Even threads log through the module holder and odd ones by name, so both lookup
                // paths run at the same time.
                if (t % 2 == 0) {
                    luc_snmp_log().session()->log(LOG_DEBUG, "holder %d %d", t, i);
                } else {
                    luc_log("Zil", LOG_DEBUG, "by name %d %d", t, i);
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    const std::vector<std::string> lines = split_lines(read_file(dir.file("mt.log")));
    // Four threads with 100 lines each must give exactly 400 lines: a lost line or two merged ones
    // would change the count, and the loop below looks for an intact header and message start in
    // each.
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    for (const std::string& line : lines) {
        ASSERT_TRUE(line.find(", snmp            , Debug, holder ") != std::string::npos ||
                    line.find(", Zil             , Debug, by name ") != std::string::npos)
            << line;
    }
}

// Standard output redirected into a file for the duration of a test.
class StdoutCapture {
public:
    explicit StdoutCapture(const std::string& path) {
        // Text already buffered belongs to the old target, so it is flushed before the descriptor
        // changes.
        std::fflush(stdout);
        // Keeps a second descriptor to the original standard output, which the destructor uses to
        // restore it.
        m_saved = ::dup(STDOUT_FILENO);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
    }
    ~StdoutCapture() {
        // Must come before the restore: text still in the buffer would otherwise go to the
        // original output and be absent from the file.
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
    }

private:
    int m_saved;
};

TEST_F(LogManagerTest, StdoutOutputPrintsOneLinePerRecord) {
    CScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.file("stdout.txt");
    ILucLogOutput* out = manager->get_output("stdout", "console");
    ASSERT_STREQ(out->get_type(), "stdout");
    ILucLogSession* session = manager->get_session("socket", out, nullptr);
    session->set_level(LOG_TRACE);
    session->set_columns(0);
    {
        // Declared before the scope, so it is destroyed after it; the exit line is thus printed
        // while output still goes to the file.
        StdoutCapture capture(path);
        CLucTraceScope scope(luc_socket_log().session(), "NLucSocketAPI::set_api");
    }
    EXPECT_EQ(read_file(path),
              "                       ,         ,         , socket          , Trace, [NLucSocketAPI::set_api] enter.\n"
              "                       ,         ,         , socket          , Trace, [NLucSocketAPI::set_api] exit.\n");
}

}  // namespace

namespace {

// luc_log keeps the sessions of the library's own modules between calls:
// levels changed at run time, outputs added later and a reset still take
// effect on the next line, for a kept module and for any other name.
TEST_F(LogManagerTest, LevelChangesReachLinesOfKeptModules) {
    // Each name goes through the same steps, so a session kept between calls cannot behave
    // differently from one looked up anew.
    for (const char* module : {"snmp", "socket", "Zil", "other"}) {
        SCOPED_TRACE(module);
        CCaptureOutput capture;
        ILucLogSession* session = manager->get_session(module, &capture, nullptr);
        session->set_columns(0);
        EXPECT_EQ(luc_log(module, LOG_DEBUG, "off"), 0);
        session->set_level(LOG_DEBUG);
        EXPECT_EQ(luc_log(module, LOG_DEBUG, "on %d", 1), 0);
        // The mask selects bits and is not a threshold: with LOG_DEBUG set, a LOG_INFO line is
        // dropped.
        EXPECT_EQ(luc_log(module, LOG_INFO, "other level"), 0);
        session->set_level(0);
        EXPECT_EQ(luc_log(module, LOG_DEBUG, "off again"), 0);
        ASSERT_EQ(capture.lines.size(), 1u);
        EXPECT_NE(capture.lines[0].find("Debug, on 1"), std::string::npos) << capture.lines[0];

        manager->reset();
        CCaptureOutput after;
        ILucLogSession* again = manager->get_session(module, &after, nullptr);
        again->set_level(LOG_ERROR);
        EXPECT_EQ(luc_log(module, LOG_ERROR, "after reset"), 0);
        EXPECT_EQ(after.lines.size(), 1u);
        EXPECT_TRUE(capture.lines.size() == 1u) << "the old output gets nothing";
        // Runs while both capture objects still exist, and gives the next name a manager with
        // default settings.
        manager->reset();
    }
}

}  // namespace
