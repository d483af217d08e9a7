/*
 * Checks the log output that appends lines to a file and, at a size limit, moves the file to
 * ".bak" and starts afresh. Setting a path does not open it: the file is opened by a later write,
 * so a bad path shows up there as kLoadFailed. Many tests therefore follow the order set path, set
 * limit, write, and then read the files back from a scratch directory. The last tests create
 * outputs through the factory and share one output among the sessions of several threads.
 */
#include "framework/log_file_output.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "framework/log_null.h"
#include "framework/log_session.h"
#include "log_test_util.h"

namespace {

class FileOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        path = dir.file("zil.log");
        output = luc_create_log_file_output("file1", nullptr);
        ASSERT_NE(output, nullptr);
    }
    void TearDown() override {
        // Google Test runs TearDown() even after a fatal failure in SetUp(), so the output may
        // still be null here.
        if (output != nullptr) output->release();
    }

    CScratchDir dir;
    std::string path;
    ILucLogFileOutput* output = nullptr;
};

// A null path is rejected at once, but a path in a missing directory is accepted and fails at the
// write. A failed open is not final: after a usable path is set, the next write succeeds, and the
// refused lines do not appear in the file.
TEST_F(FileOutputTest, WithoutPathWritesFailWithLoadFailed) {
    EXPECT_STREQ(output->get_type(), "file");
    EXPECT_STREQ(output->get_name(), "file1");
    EXPECT_EQ(output->write("x"), luc::kLoadFailed);
    EXPECT_EQ(output->set_path(nullptr), luc::kInvalidArg);
    EXPECT_EQ(output->set_path(dir.file("missing/dir.log").c_str()), 0);
    EXPECT_EQ(output->write("x"), luc::kLoadFailed);
    // The next write opens again, now at a usable path.
    EXPECT_EQ(output->set_path(path.c_str()), 0);
    EXPECT_EQ(output->write("line one"), 0);
    EXPECT_EQ(read_file(path), "line one\n");
}

// A line is charged its length plus 2 against the limit, although a single newline character ends
// it in the file.
TEST_F(FileOutputTest, SizeLimitRefusesLongLineAndRotatesToBak) {
    ASSERT_EQ(output->set_path(path.c_str()), 0);
    ASSERT_TRUE(output->set_max_size(100));
    const std::string fits(98, 'a');   // 98 + 2 = 100
    const std::string too_long(99, 'b');
    // 99 + 2 = 101 would not fit even into an empty file, so the line is refused with
    // kNotAvailable and no rotation takes place for it.
    EXPECT_EQ(output->write(too_long.c_str()), luc::kNotAvailable);
    EXPECT_FALSE(file_exists(path + ".bak"));
    EXPECT_EQ(output->write(fits.c_str()), 0);
    EXPECT_EQ(read_file(path), fits + "\n");

    // The next line would pass the limit: the file moves to ".bak".
    EXPECT_EQ(output->write("second"), 0);
    EXPECT_EQ(read_file(path + ".bak"), fits + "\n");
    EXPECT_EQ(read_file(path), "second\n");

    // 8 + 46 * 2 = 100 exactly, then any line passes: the older backup is replaced.
    const std::string forty(44, 'c');
    // The file stands at 8 after "second" (6 + 2). Two lines of 44 + 2 bring it to exactly 100,
    // which is still allowed, so the rotation comes with "third".
    EXPECT_EQ(output->write(forty.c_str()), 0);
    EXPECT_EQ(output->write(forty.c_str()), 0);
    EXPECT_EQ(read_file(path), "second\n" + forty + "\n" + forty + "\n");
    EXPECT_EQ(output->write("third"), 0);
    EXPECT_EQ(read_file(path + ".bak"), "second\n" + forty + "\n" + forty + "\n");
    EXPECT_EQ(read_file(path), "third\n");
}

TEST_F(FileOutputTest, ExistingFileLengthCountsTowardsTheLimit) {
    {
        // The inner scope closes the stream, so the 90 bytes are in the file before the output
        // opens it and takes its length.
        std::ofstream out(path, std::ios::binary);
        out << std::string(90, 'o');
    }
    ASSERT_EQ(output->set_path(path.c_str()), 0);
    ASSERT_TRUE(output->set_max_size(100));
    EXPECT_EQ(output->write("12345678"), 0);  // 90 + 10 = 100: appended
    EXPECT_EQ(read_file(path), std::string(90, 'o') + "12345678\n");
    EXPECT_EQ(output->write("x"), 0);  // rotates
    EXPECT_EQ(read_file(path), "x\n");
    // The backup holds 90 + 8 + 1 = 99 bytes although 100 were charged, since the line ending
    // counts as 2 but is stored as 1.
    EXPECT_EQ(read_file(path + ".bak").size(), 99u);
}

// A new path does not close the file in use. Writing goes on there until a line would pass the
// limit, and the new path is used when the file is reopened.
TEST_F(FileOutputTest, NewPathUsedAtNextRotation) {
    ASSERT_EQ(output->set_path(path.c_str()), 0);
    ASSERT_TRUE(output->set_max_size(20));
    EXPECT_EQ(output->write("first line"), 0);  // 12
    const std::string other = dir.file("other.log");
    ASSERT_EQ(output->set_path(other.c_str()), 0);
    EXPECT_EQ(output->write("abc"), 0);  // 17: still the open file
    EXPECT_EQ(read_file(path), "first line\nabc\n");
    EXPECT_EQ(output->write("defgh"), 0);  // 24 > 20: reopened at the new path
    EXPECT_EQ(read_file(other), "defgh\n");
    EXPECT_FALSE(file_exists(other + ".bak"));  // nothing was at the new path to move
}

// The error_code overload reports failure instead of throwing. The target need not exist, which
// the test below uses for a link to a file that is not there yet.
bool make_link(const std::string& target, const std::string& at) {
    std::error_code ec;
    std::filesystem::create_symlink(target, at, ec);
    return !ec;
}

// Someone who can write to the log's directory plants links: the library must
// not append to, create or truncate the file a link names.
TEST_F(FileOutputTest, LinksAtTheLogPathAreNeverFollowed) {
    const std::string victim = dir.file("victim");
    {
        std::ofstream out(victim, std::ios::binary);
        out << "precious\n";
    }
    // The first open, for appending.
    ASSERT_TRUE(make_link(victim, path));
    ASSERT_EQ(output->set_path(path.c_str()), 0);
    // The open must fail outright. The victim's unchanged content shows that nothing was appended
    // or truncated through the link.
    EXPECT_EQ(output->write("appended"), luc::kLoadFailed);
    EXPECT_EQ(read_file(victim), "precious\n");

    // The reopen after a rotation, at a path whose link names no file yet: it
    // would be created through the link.
    const std::string real = dir.file("real.log");
    const std::string linked = dir.file("linked.log");
    const std::string through = dir.file("made-through-link");
    ASSERT_TRUE(make_link(through, linked));
    ASSERT_EQ(output->set_path(real.c_str()), 0);
    ASSERT_TRUE(output->set_max_size(20));
    // This line counts 12 of the 20 allowed. "second line" would add 13 and pass the limit, so the
    // next write has to reopen, and by then the path is the link.
    ASSERT_EQ(output->write("first line"), 0);
    ASSERT_EQ(output->set_path(linked.c_str()), 0);
    EXPECT_EQ(output->write("second line"), luc::kLoadFailed);
    EXPECT_FALSE(file_exists(through));

    // A rotation moves a link at the path and removes one at ".bak" as links:
    // their targets stay as they were.
    const std::string third = dir.file("third.log");
    // The link sits at the backup name this time, where the rotation has to put the full log file.
    ASSERT_TRUE(make_link(victim, third + ".bak"));
    ASSERT_EQ(output->set_path(third.c_str()), 0);
    ASSERT_EQ(output->write("0123456789"), 0);
    ASSERT_EQ(output->write("0123456789"), 0);  // rotates
    // The backup name now yields the log's own line, so the link itself was replaced; the victim
    // still holding its text shows that the move did not write through it.
    EXPECT_EQ(read_file(third + ".bak"), "0123456789\n");
    EXPECT_EQ(read_file(third), "0123456789\n");
    EXPECT_EQ(read_file(victim), "precious\n");
}

// The path is read from the parameter "ExtentionName", spelled exactly like this. Without
// parameters, with another key or with a null value, the factory returns the shared null output,
// recognised here by its address, instead of a null pointer.
TEST(FileFactory, ParametersNameThePath) {
    CScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.file("p.log");
    ILucLogOutputFactory* factory = luc_file_output_factory();
    EXPECT_STREQ(factory->get_type(), "file");
    EXPECT_EQ(factory->create(nullptr, nullptr), luc_null_file_output());

    const CTestParameters good("ExtentionName", path.c_str());
    ILucLogOutput* output = factory->create("p", &good);
    ASSERT_NE(output, nullptr);
    ASSERT_STREQ(output->get_type(), "file");
    EXPECT_EQ(output->write("hello"), 0);
    EXPECT_EQ(read_file(path), "hello\n");
    output->release();

    const CTestParameters wrong_key("Path", path.c_str());
    const CTestParameters null_value("ExtentionName", nullptr);
    EXPECT_EQ(factory->create("p", &wrong_key), luc_null_file_output());
    EXPECT_EQ(factory->create("p", &null_value), luc_null_file_output());
}

// Each thread logs through its own session, so the one output is the object they all compete for.
// Long payloads and 800 lines in total give torn or mixed lines a chance to show.
TEST(FileOutputThreads, LinesFromSeveralThreadsNeverInterleave) {
    CScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.file("threads.log");
    ILucLogFileOutput* output = luc_create_log_file_output("shared", nullptr);
    ASSERT_NE(output, nullptr);
    ASSERT_EQ(output->set_path(path.c_str()), 0);

    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<CLucLogSession*> sessions;
    for (int t = 0; t < kThreads; ++t) {
        CLucLogSession* session = CLucLogSession::create(("worker" + std::to_string(t)).c_str(), nullptr);
        ASSERT_NE(session, nullptr);
        session->set_level(LOG_ALL);
        session->add_output(output);
        sessions.push_back(session);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes t while the threads run;
        // the vector of sessions is shared by reference and is not modified until they have been
        // joined.
        threads.emplace_back([&, t] {
            const std::string payload(300, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i) sessions[t]->log(LOG_INFO, "%d:%d:%s", t, i, payload.c_str());
        });
    }
    // Joining first ensures that all lines are written before the file is read, and that nothing
    // captured by reference is used after its lifetime.
    for (std::thread& thread : threads) thread.join();

    const std::vector<std::string> lines = split_lines(read_file(path));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    // The worker's digit is captured twice, from the session name and from the message, so a line
    // that joins one session's prefix to another's text is caught by comparing them.
    const std::regex shape(R"(^.{23}, +\d+, +\d+, worker(\d) +, Info , (\d):(\d+):([a-d])+$)");
    std::vector<int> next(kThreads, 0);
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << line.substr(0, 120);
        const int t = std::stoi(m[1]);
        ASSERT_EQ(std::stoi(m[2]), t);
        // Each worker's counter must run 0, 1, 2 and so on without a gap, so a lost, repeated or
        // reordered line fails here.
        EXPECT_EQ(std::stoi(m[3]), next[t]++) << "one session's lines keep their order";
        // The pattern accepts any mix of the letters a to d, so the last 300 characters are
        // compared with the worker's own letter to find foreign pieces in the payload.
        EXPECT_EQ(line.substr(line.size() - 300), std::string(300, static_cast<char>('a' + t)));
    }
    // The sessions go first, while the output they were given still exists; the test's own
    // reference is released last.
    for (CLucLogSession* session : sessions) session->destroy();
    output->release();
}

}  // namespace
