// zil poll over a range in a network namespace of this test: printers on
// 127.0.0.2 and 127.0.0.5, an agent of another model on 127.0.0.4 and
// nothing on the other addresses of 127.0.0.0/29. Every target gets its line
// with the right result, the exit code says whether all were printers, bad
// input is refused with a sentence, and Ctrl-C ends the poll with what is done.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/printer_namespace.h"
#include "support/snmpsim_agent.h"
#include "support/temp_dir.h"

namespace {

using zil_test::CommandResult;

// Limit for each child process, reported through timed_out. It is far above a normal run but below
// a poll that never stops: 254 silent addresses, two at a time at 1500 ms, would take about 190 s,
// so an ignored Ctrl-C shows up as a time-out.
constexpr int kRunLimitMs = 60000;
// Short waits: a silent address costs one time-out.
const std::vector<std::string> kQuick = {"--timeout", "300", "--retries", "0"};

// Makes one shell word of any text by wrapping it in single quotes. A quote inside closes the
// word, adds an escaped quote and opens it again, so it's becomes 'it'\''s'. An empty text becomes
// '' and still counts as an argument.
std::string shell_quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The table line of one address, empty when there is none.
std::string line_of(const std::string& output, const std::string& address) {
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(address + " ", 0) == 0) return line;
    }
    return "";
}

// Passing the class itself to the base template lets the base reach the static hooks below without
// virtual calls. The second agent belongs to this class, and both command helpers run inside the
// namespace, where these loopback addresses have their agents.
class PollRunTest : public zil_test::PrinterNamespaceTest<PollRunTest> {
public:
    static const char* namespace_suffix() { return "poll"; }
    // A second printer address served by the same agent.
    static void adjust_printer(zil_test::SnmpsimAgent::Options& o) {
        // Because one agent serves both endpoints, the two printer addresses give the same
        // readings and can share one list of expected texts.
        o.extra_args.push_back("--agent-udpv4-endpoint=127.0.0.5:161");
    }

protected:
    // The agent is built here and not in a constructor because its options need the namespace
    // name. If it fails to start, the assertion prints its error and log, which the later row
    // checks could not explain.
    void SetUpInside() override {
        auto options = zil_test::SnmpsimAgent::Options::in_namespace(netns_name(), "127.0.0.4", 161);
        options.data = {{"public", zil_test::fixture_path("other-model.snmprec")}};
        other_model_ = std::make_unique<zil_test::SnmpsimAgent>(options);
        ASSERT_TRUE(other_model_->ok()) << other_model_->error() << other_model_->log();
    }
    // Destroys the agent at this hook instead of leaving it to the destruction of the fixture.
    void TearDownInside() override { other_model_.reset(); }

    // Runs a line through sh with ZIL set to the tool's path. The line is pasted in as it stands,
    // so callers must quote their own arguments. ZIL is a plain shell variable: a line that starts
    // another shell has to export it first.
    static CommandResult shell(const std::string& line) {
        return zil_test::run_command({"sh", "-c", "ZIL=" + shell_quote(ZIL_TOOL_PATH) + "; " + line}, kRunLimitMs,
                                     netns_name());
    }
    // Takes the arguments by value because the tool's path is inserted in front. No shell is
    // involved, so nothing needs quoting.
    static CommandResult zil(std::vector<std::string> args) {
        args.insert(args.begin(), ZIL_TOOL_PATH);
        return zil_test::run_command(args, kRunLimitMs, netns_name());
    }

    std::unique_ptr<zil_test::SnmpsimAgent> other_model_;
};

TEST_F(PollRunTest, RangeGivesEveryTargetItsLine) {
    std::vector<std::string> args = {"poll", "127.0.0.0/29", "127.0.0.2", "--parallel", "4"};
    args.insert(args.end(), kQuick.begin(), kQuick.end());
    const CommandResult r = zil(args);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1) << r.output;  // not every target is a printer
    EXPECT_EQ(r.output.rfind("ADDRESS ", 0), 0u) << r.output;
    EXPECT_EQ(r.output.find('\r'), std::string::npos) << "a progress bar without a terminal";

    struct Expected {
        const char* address;
        // Texts that must all occur in the line. The list also marks the row's kind: one equal to
        // the printer list must be free of the word error.
        std::vector<std::string> present;
    };
    // Lowest supply: 80 of 800; trays: the one with 1 of 500 sheets is low.
    const std::vector<std::string> printer = {"Lumaset X5120", "idle", "10%", "1/3", " 3"};
    const Expected expected[] = {
        {"127.0.0.1", {"did not answer within the time-out and retries (error -203)."}},
        {"127.0.0.2", printer},
        {"127.0.0.3", {"(error -203)."}},
        {"127.0.0.4", {"not a supported printer model (error -2)."}},
        {"127.0.0.5", printer},
        {"127.0.0.6", {"(error -203)."}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.address);
        const std::string line = line_of(r.output, e.address);
        // An assertion, because searching an empty line would only add a failure for each expected
        // text.
        ASSERT_FALSE(line.empty()) << r.output;
        for (const std::string& s : e.present) EXPECT_NE(line.find(s), std::string::npos) << s << "\n" << line;
        if (e.present == printer) {
            EXPECT_EQ(line.find("error"), std::string::npos) << line;
        }
    }
    // One line per target: the header and six, the repeated address once.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 7) << r.output;

    // Printers only: exit 0.
    args = {"poll", "127.0.0.5", "127.0.0.2"};
    // The assignment above replaced the whole list, so the short waits have to be added again.
    args.insert(args.end(), kQuick.begin(), kQuick.end());
    const CommandResult good = zil(args);
    EXPECT_EQ(good.exit_code, 0) << good.output;
    // The higher address is given first, so sorted output would fail here.
    EXPECT_LT(good.output.find("127.0.0.5 "), good.output.find("127.0.0.2 ")) << "lines in the order given";
}

// script starts a shell of its own, so ZIL is exported and the single quotes leave "$ZIL" for that
// inner shell to expand. The table is discarded inside, which leaves the terminal with what the
// tool writes to standard error.
TEST_F(PollRunTest, ProgressBarOnlyOnATerminal) {
    // script(1) gives the program a terminal; standard output goes to a file.
    const CommandResult tty = shell("export ZIL; script -qec '\"$ZIL\" poll 127.0.0.2 127.0.0.3 --timeout 300 "
                                    "--retries 0 >/dev/null' /dev/null");
    ASSERT_FALSE(tty.timed_out);
    // The 1 comes from the silent 127.0.0.3. It gets here because -e makes script return the
    // status of its command.
    EXPECT_EQ(tty.exit_code, 1) << tty.output;
    EXPECT_NE(tty.output.find("\r[##########"), std::string::npos) << tty.output;
    EXPECT_NE(tty.output.find("] 2/2"), std::string::npos) << tty.output;
    // The order of the redirections matters: standard error is first pointed at the captured
    // output, then standard output is dropped. The other way round both would be dropped, and an
    // empty result would prove nothing.
    const CommandResult pipe = shell("\"$ZIL\" poll 127.0.0.2 127.0.0.3 --timeout 300 --retries 0 2>&1 >/dev/null");
    EXPECT_EQ(pipe.output, "");
}

TEST_F(PollRunTest, JsonLinesCarryTheStatusFields) {
    zil_test::TempDir dir("zil-poll-");
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(zil_test::write_file(dir.file("targets"), "# the lab\n127.0.0.2\n127.0.0.3  # switched off\n\n"
                                                           "127.0.0.4\n"));
    // One object per line; the fields of `zil status --json` for the printer.
    const char* check =
        "import json,sys\n"
        "lines=[json.loads(l) for l in sys.stdin if l.strip()]\n"
        "d={l['address']: l for l in lines}\n"
        "assert len(lines)==4 and list(d)==['127.0.0.5','127.0.0.2','127.0.0.3','127.0.0.4'], lines\n"
        "p=d['127.0.0.2']\n"
        "assert p['ok'] is True and p['error'] is None and isinstance(p['elapsed_ms'], int), p\n"
        "assert p['printer']['errors']==['input tray missing'] and p['toners']['records'][0]['percent']==60, p\n"
        "assert len(p['alerts']['records'])==3 and p['options']['SysName']=='zil-printer', p\n"
        "s=d['127.0.0.3']\n"
        "assert s['ok'] is False and s['error']['code']==-203 and 'printer' not in s, s\n"
        "o=d['127.0.0.4']\n"
        "assert o['ok'] is False and o['error']['code']==-2, o\n"
        "print('json ok')\n";
    // A pipe returns the status of its last command, so the poll's own exit code is not seen here.
    // Success is read from the text "json ok", which is printed only after every assertion in the
    // script has held.
    const CommandResult r = shell("\"$ZIL\" poll 127.0.0.5 --json --targets " + shell_quote(dir.file("targets")) +
                                  " --timeout 300 --retries 0 2>/dev/null | /usr/bin/python3 -c " + shell_quote(check));
    ASSERT_FALSE(r.timed_out);
    EXPECT_NE(r.output.find("json ok"), std::string::npos) << r.output;
}

TEST_F(PollRunTest, BadInputIsRefusedBeforeAnyPoll) {
    zil_test::TempDir dir("zil-poll-");
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(zil_test::write_file(dir.file("garbage"), "127.0.0.2\n# fine so far\nprinter one\n"));
    struct BadCase {
        std::vector<std::string> args;
        const char* sentence;
    };
    // The sizes leave out network and broadcast: a /8 has 2^24 - 2 = 16777214 addresses, and the
    // /29 has 6, over its limit of 4.
    const BadCase cases[] = {
        {{"poll", "127.0.0.0/33"}, "zil: \"127.0.0.0/33\" is not an IPv4 range in CIDR form like 10.1.2.0/24.\n"},
        {{"poll", "10.0.0.0/8"}, "zil: \"10.0.0.0/8\" holds 16777214 addresses, more than --max-targets allows"},
        {{"poll", "127.0.0.0/29", "--max-targets", "4"}, "more than --max-targets allows (4)"},
        {{"poll", "::1/128"}, "is an IPv6 range: only IPv4 ranges can be polled"},
        {{"poll", "--targets", dir.file("garbage")}, "garbage line 3: \"printer one\" is not an address"},
        {{"poll", "--targets", dir.file("missing")}, "cannot open the target file"},
        {{"poll"}, "'zil poll' needs targets"},
        {{"poll", "127.0.0.2", "--parallel", "0"}, "--parallel must be a number from 1 to 1024"},
        {{"status", "127.0.0.2", "--parallel", "2"}, "belong to 'zil poll'"},
    };
    for (const BadCase& c : cases) {
        // Names the case by its last argument, so each row needs at least one.
        SCOPED_TRACE(c.args.back());
        std::string line = "\"$ZIL\"";
        for (const std::string& a : c.args) line += " " + shell_quote(a);
        // Each case runs twice, once per stream: this run keeps standard output, which must be
        // empty, and the next keeps standard error, which must hold the sentence.
        const CommandResult out = shell(line + " 2>/dev/null");
        EXPECT_EQ(out.exit_code, 2) << out.output;
        EXPECT_EQ(out.output, "");  // nothing polled, nothing printed
        const CommandResult err = shell(line + " 2>&1 >/dev/null");
        EXPECT_NE(err.output.find(c.sentence), std::string::npos) << err.output;
    }
}

TEST_F(PollRunTest, InterruptPrintsWhatIsDone) {
    // Two workers wait on silent addresses; SIGINT comes while they wait.
    zil_test::TempDir dir("zil-poll-");
    ASSERT_TRUE(dir.ok());
    const std::string out = shell_quote(dir.file("out"));
    const std::string err = shell_quote(dir.file("err"));
    // A shell without job control starts background commands with SIGINT ignored, so the signal
    // works only if the tool sets its own handler. Both streams go to files that are printed after
    // wait, when they are complete.
    const CommandResult r = shell("\"$ZIL\" poll 127.0.1.0/24 --parallel 2 --timeout 1500 --retries 0 >" + out +
                                  " 2>" + err + " & pid=$!; sleep 0.5; kill -INT $pid; wait $pid; echo \"exit $?\"; cat " +
                                  out + " " + err);
    ASSERT_FALSE(r.timed_out);
    // 130 is 128 plus 2, the number of SIGINT.
    EXPECT_NE(r.output.find("exit 130"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("zil: interrupted: 2 of 254 targets polled."), std::string::npos) << r.output;
    EXPECT_NE(line_of(r.output, "127.0.1.1").find("(error -203)"), std::string::npos) << r.output;
    EXPECT_EQ(line_of(r.output, "127.0.1.3"), "") << r.output;
}

}  // namespace
