// The zil program against the simulated printer (snmpsim on 127.0.0.2:161 in
// a network namespace of this test): each command's output, exit code and
// failure sentences, JSON that parses, pass phrases kept out of the output,
// and --debug log lines on standard error only.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <iterator>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/printer_namespace.h"
#include "support/temp_dir.h"
#include "zil.h"

namespace {

using zil_test::CommandResult;

constexpr char kPrinter[] = "127.0.0.2";
// Bound on one child run in milliseconds, far above the 200 to 1000 ms that most cases give zil as
// its own time-out, so reaching it means a hang and not a slow answer.
constexpr int kRunLimitMs = 60000;

// Wraps a text in single quotes so that sh takes it as one literal word. A quote inside closes the
// word, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An empty text becomes ''
// and so stays an argument, which the empty job identifier case needs.
std::string shell_quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Fixture that gives itself to its base as the template argument, so the base can use the two
// static functions below for this suite. They are public because a base class has no access to the
// protected members of a class derived from it.
class ToolRunTest : public zil_test::PrinterNamespaceTest<ToolRunTest> {
public:
    static const char* namespace_suffix() { return "tool"; }
    // The cases for ::1 and printer6.test, and for dual.test with udp6, get their answer only
    // because of this.
    static void adjust_printer(zil_test::SnmpsimAgent::Options& o) { o.ipv6 = true; }  // also on [::1]:161

protected:
    // zil with its standard output and standard error together.
    static CommandResult zil(const std::vector<std::string>& args) {
        // The arguments travel as a list and not as shell text, so an operand such as G\xE9rard01
        // arrives with its backslash and without quoting.
        std::vector<std::string> argv = {ZIL_TOOL_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        return zil_test::run_command(argv, kRunLimitMs, netns_name());
    }
    // A shell line in the namespace; "ZIL" stands for the program.
    static CommandResult shell(const std::string& line) {
        // Lines must write "$ZIL" in double quotes, so that a program path with spaces stays one
        // word. The exit code is that of the last command in the line: behind a pipe into Python
        // it says nothing about zil, and those tests look for printed words instead.
        return zil_test::run_command({"sh", "-c", "ZIL=" + shell_quote(ZIL_TOOL_PATH) + "; " + line}, kRunLimitMs,
                                     netns_name());
    }
};

// One run of the program and what is expected of it. In the tables below exit code 0 also covers a
// discovery that finds nothing, 1 is an operation that failed, and 2 is a command line that was
// refused.
struct RunCase {
    const char* name;
    // Without the program path, which the runner puts in front.
    std::vector<std::string> args;
    int exit_code;
    // Substrings that must each occur somewhere in the output; their order is not checked.
    std::vector<std::string> present;
    // Substrings that must not occur, such as a job the filter should hide or a library code in a
    // sentence the tool words itself.
    std::vector<std::string> absent;
};

// Runs each command without a shell and compares exit code and output fragments. A new command or
// failure sentence needs only a new row.
TEST_F(ToolRunTest, CommandsAgainstTheSimulatedPrinter) {
    // The bars follow from the levels: 125 of 250 sheets is 50% and fills 10 of 20 cells, 600 of
    // 1000 is 60% and fills 12. The job listed as G\xE9rard01 is cancelled by that same escaped
    // text, so the printed form must be accepted as input. The prefix ending in .9 drops the
    // printer because its identifier has 297 in that place. The community other-model selects
    // other simulated data, which is refused with -2.
    const RunCase cases[] = {
        {"discover directed", {"discover", kPrinter, "--timeout", "500", "--retries", "0"}, 0,
         {"Found 1 printer:", "127.0.0.2", "Lumaset X5120", "1.3.6.1.4.1.297.1.11.93.1.38.4.1"}, {}},
        {"discover filtered out", {"discover", kPrinter, "--timeout", "500", "--retries", "0", "--oid-prefix", "1.3.6.1.4.1.9"},
         0, {"No supported printer answered."}, {"Lumaset"}},
        {"status", {"status", kPrinter}, 0,
         {"Status: idle", "Detected errors: input tray missing", "Tray 1 (fixed tray): 210 x 297 mm, A4",
          "[##########----------]  50%  125 of 250 sheets", "Black Toner Cartridge",
          "[############--------]  60%  600 of 1000", "Tray 2 is nearly empty", "Hard Disk Drive", "zil-printer",
          "PrinterRomVersionMajor     1", "DuplexModule               yes"},
         {"Waste Toner", "(error "}},
        {"jobs done", {"jobs", kPrinter, "--filter", "done"}, 0, {"(done): 1", "JOB17", "cancelled.ps"},
         {"FILE1234"}},
        {"jobs active", {"jobs", kPrinter, "--filter", "active"}, 0,
         {"(active): 3", "FILE1234", "G\\xE9rard01", "H\\xFC\\xFF", "2008-06-18 00:30:05", "alice"}, {"JOB17"}},
        {"cancel escaped id", {"cancel", kPrinter, "G\\xE9rard01"}, 0, {"job G\\xE9rard01 accepted"}, {}},
        {"charset", {"charset", kPrinter}, 0, {"Printer MIB texts: 106 (UTF-8)", "Job texts:         106 (UTF-8)"}, {}},
        {"no answer", {"status", "127.0.0.3", "--timeout", "200", "--retries", "0"}, 1,
         {"zil: cannot open the printer at 127.0.0.3: the device did not answer within the time-out and retries "
          "(error -203).\n"},
         {}},
        {"other model", {"status", kPrinter, "--community", "other-model"}, 1,
         {"cannot open the printer at 127.0.0.2:", "not a supported printer model (error -2)."}, {"Status:"}},
        {"cancel refused", {"cancel", kPrinter, "FILE1234", "--write-community", "printer-empty"}, 1,
         {"cannot cancel the job FILE1234:", "(error -7)."}, {"accepted"}},
        {"malformed job id", {"cancel", kPrinter, "A\\x0"}, 2, {"the job identifier is malformed"}, {}},
        {"address for another protocol", {"charset", kPrinter, "--protocol", "udp6", "--timeout", "200"}, 2,
         {"zil: \"127.0.0.2\" is an IPv4 address, not one for --protocol udp6: leave --protocol out or give "
          "--protocol udp.\n"},
         {"(error"}},
        {"usage", {"status"}, 2, {"zil: 'zil status' needs more operands; see 'zil status --help'.\n"}, {}},
        {"help", {"jobs", "--help"}, 0, {"Usage: zil jobs ADDRESS", "--filter all|active|done"}, {}},
    };
    for (const RunCase& c : cases) {
        // The expectations sit on the same lines for each row, so the trace is what tells which
        // row failed.
        SCOPED_TRACE(c.name);
        const CommandResult r = zil(c.args);
        // Fatal, since exit code and output of a run that was cut off mean nothing; the remaining
        // rows are then not run.
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
        // The whole output is added to the message because a missing fragment alone does not show
        // what was printed in its place.
        for (const std::string& s : c.present) EXPECT_NE(r.output.find(s), std::string::npos) << s << "\n" << r.output;
        for (const std::string& s : c.absent) EXPECT_EQ(r.output.find(s), std::string::npos) << s << "\n" << r.output;
    }
}

// Host names resolve from a hosts file of the test, in a mount namespace of
// the command's own; a name that is not in it is asked of 127.0.0.1 only.
TEST_F(ToolRunTest, AddressesNamesAndProtocols) {
    // Must live until the last run of this test, because each run mounts the two files in it
    // again.
    zil_test::TempDir dir("zil-tool-hosts-");
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(zil_test::write_file(dir.file("hosts"), "127.0.0.1 localhost\n127.0.0.2 printer.test\n"
                                                        "::1 printer6.test\n127.0.0.3 dual.test\n::1 dual.test\n"));
    // One attempt of one second keeps a name that resolves nowhere from waiting out the resolver's
    // longer defaults.
    ASSERT_TRUE(zil_test::write_file(dir.file("resolv.conf"), "nameserver 127.0.0.1\noptions timeout:1 attempts:1\n"));
    // In sh, && and || bind alike from the left, so a failure of either mount reaches exit 97.
    // That number is apart from the 0, 1 and 2 the tool's cases expect.
    const std::string mounts = "mount --bind " + shell_quote(dir.file("hosts")) + " /etc/hosts && mount --bind " +
                               shell_quote(dir.file("resolv.conf")) + " /etc/resolv.conf || exit 97; ";
    // Runs a shell line with the two files mounted over /etc. unshare -m gives the shell its own
    // mount namespace, so the mounts end with it and the machine's files stay as they are.
    auto with_hosts = [&](const std::string& line) {
        return zil_test::run_command({"unshare", "-m", "sh", "-c", mounts + "ZIL=" + shell_quote(ZIL_TOOL_PATH) + "; " + line},
                                     kRunLimitMs, netns_name());
    };
    // Does nothing but the mounts. Any exit code other than 0 then comes from unshare or mount,
    // and the test is skipped before a missing privilege could look like a failure of the tool.
    const CommandResult probe = with_hosts("true");
    if (probe.exit_code != 0) GTEST_SKIP() << "no private mount namespace here: " << probe.output;

    const RunCase cases[] = {
        {"name", {"charset", "printer.test"}, 0, {"Printer MIB texts: 106"}, {}},
        {"name with IPv6 only", {"charset", "printer6.test"}, 0, {"Printer MIB texts: 106"}, {}},
        {"first IPv4 address", {"charset", "dual.test", "--timeout", "200", "--retries", "0"}, 1,
         {"zil: cannot open the printer at dual.test (127.0.0.3): the device did not answer"}, {}},
        {"IPv6 address of a name", {"charset", "dual.test", "--protocol", "udp6"}, 0, {"Printer MIB texts: 106"}, {}},
        {"no IPv4 address", {"charset", "printer6.test", "--protocol", "udp"}, 1,
         {"zil: the host name \"printer6.test\" has no IPv4 address.\n"}, {}},
        {"name that does not resolve", {"status", "printer.invalid"}, 1,
         {"zil: the host name \"printer.invalid\" does not resolve to an address.\n"}, {"(error"}},
        {"IPv6 address", {"charset", "::1"}, 0, {"Printer MIB texts: 106"}, {}},
        {"IPv6 discovery", {"discover", "::1", "--timeout", "500", "--retries", "0"}, 0,
         {"Found 1 printer:", "::1", "Lumaset X5120"}, {}},
        {"not an address", {"status", "256.1.1.1"}, 2, {"zil: \"256.1.1.1\" is not an address: give"},
         {"version", "(error"}},
        {"port", {"jobs", "127.0.0.1:161"}, 2,
         {"zil: \"127.0.0.1:161\" names a port: give the address alone, the printer is always reached on port 161.\n"},
         {"version"}},
        {"IPX discovery without address", {"discover", "--protocol", "ipx"}, 2, {"IPX discovery needs an address"}, {}},
        {"empty job identifier", {"cancel", kPrinter, ""}, 2, {"zil: the job identifier is empty.\n"}, {}},
        // A name too, though not one that resolves.
        {"not-an-address", {"status", "not-an-address"}, 1, {"\"not-an-address\" does not resolve"}, {"version"}},
    };
    // Copied to a vector because the IPX row is added at run time.
    std::vector<RunCase> all(std::begin(cases), std::end(cases));
    // The row's sentence holds only where IPX is missing, so it is left out on a system that has
    // it.
    if (ZilTransportAvailable(ZIL_PROTOCOL_IPX) == 0) {
        all.push_back({"IPX where there is none", {"discover", "00000001:ffffffffffff", "--timeout", "200"}, 1,
                       {"zil: IPX is not available on this system.\n"}, {"socket"}});
    }
    for (const RunCase& c : all) {
        SCOPED_TRACE(c.name);
        std::string line = "\"$ZIL\"";
        // Each argument is quoted on its own, so the empty job identifier still reaches the
        // program as an operand.
        for (const std::string& a : c.args) line += " " + shell_quote(a);
        const CommandResult r = with_hosts(line + " 2>&1");
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
        for (const std::string& s : c.present) EXPECT_NE(r.output.find(s), std::string::npos) << s << "\n" << r.output;
        for (const std::string& s : c.absent) EXPECT_EQ(r.output.find(s), std::string::npos) << s << "\n" << r.output;
    }

    // JSON: a failure found by the tool is an error object without a code;
    // a usage error leaves standard output empty.
    CommandResult r = with_hosts("\"$ZIL\" status printer.invalid --json 2>/dev/null | /usr/bin/python3 -c " +
                                 shell_quote("import json,sys; d=json.load(sys.stdin); assert 'does not resolve' in "
                                             "d['error']['message'] and 'code' not in d['error'], d; print('json ok')"));
    // A parse error or a false assert ends Python before it prints, so these words stand for both
    // checks; the exit code is Python's and is not looked at.
    EXPECT_NE(r.output.find("json ok"), std::string::npos) << r.output;
    // The port in the operand makes this a usage error with exit code 2, where the name without a
    // port above was a failed lookup. Standard error is discarded, so an empty capture proves that
    // nothing went to standard output.
    r = with_hosts("\"$ZIL\" status not-an-address.invalid:161 --json 2>/dev/null");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.output, "");
}

// --prometheus-sd: the file holds what the last discovery found, "[]" when
// nothing answered; a failed discovery or a failed write leaves it as it was.
TEST_F(ToolRunTest, PrometheusSdFileIsReplacedWholeOrLeftAsItWas) {
    zil_test::TempDir dir("zil-tool-sd-");
    ASSERT_TRUE(dir.ok());
    const std::string file = dir.file("printers.json");
    // The complete file for one printer, compared byte for byte, so indentation, key order and the
    // last newline are fixed too.
    const std::string found =
        "[\n  {\n    \"targets\": [\n      \"127.0.0.2\"\n    ],\n    \"labels\": {\n      \"zil_model\": \"Lumaset "
        "X5120\",\n      \"zil_sys_object_id\": \"1.3.6.1.4.1.297.1.11.93.1.38.4.1\"\n    }\n  }\n]\n";
    // Common to the rows that write to the shared file; the /dev/null row spells out its own
    // options because it names another target.
    const std::string quick = " --timeout 300 --retries 0 --prometheus-sd " + shell_quote(file);
    // One shell line, the start of what it prints, and the whole content of the shared file
    // afterwards.
    struct SdCase {
        const char* name;
        std::string line;
        int exit_code;
        std::string output;  // the start of it
        std::string content;
    };
    // The rows share one file and depend on their order. The first writes the printer, the failed
    // discovery must leave that in place, the silent address replaces it with an empty list, and
    // the JSON row writes the printer again. The last row is aimed at /dev/null, so the shared
    // file must still hold the printer.
    const SdCase cases[] = {
        {"printer found", "\"$ZIL\" discover 127.0.0.2" + quick, 0,
         "Found 1 printer:\n  127.0.0.2            Lumaset X5120    1.3.6.1.4.1.297.1.11.93.1.38.4.1\n"
         "Wrote the printer to " + file + ".\n",
         found},
        // The namespace has no route for the broadcast address.
        {"discovery failed", "\"$ZIL\" discover" + quick, 1, "zil: discovery failed: ", found},
        {"nothing answered", "\"$ZIL\" discover 127.0.0.3" + quick, 0,
         "No supported printer answered.\nWrote an empty target list to " + file + ".\n", "[]\n"},
        {"JSON output names the file",
         "\"$ZIL\" discover 127.0.0.2 --json" + quick + " | /usr/bin/python3 -c " +
             shell_quote("import json,sys; d=json.load(sys.stdin); print(d['prometheus_sd'], len(d['devices']))"),
         0, file + " 1\n", found},
        {"not a regular file", "\"$ZIL\" discover 127.0.0.2 --timeout 300 --retries 0 --prometheus-sd /dev/null", 1,
         "zil: cannot write the Prometheus targets to /dev/null: it exists and is not a regular file; the file is "
         "left as it was.\n",
         found},
    };
    for (const SdCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandResult r = shell(c.line + " 2>&1");
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
        // Only the start is compared, since the text after "discovery failed: " is left open. If
        // the output is shorter, substr returns what there is and the comparison fails without
        // throwing.
        EXPECT_EQ(r.output.substr(0, c.output.size()), c.output);
        // Read after each row, also after the failing ones, because an unchanged file is part of
        // what they promise.
        EXPECT_EQ(zil_test::read_file(file), c.content);
    }
    // Had the tool put a new file in place of its target, /dev/null would now be a regular file.
    // The keyword struct is needed because stat is also the name of the function.
    struct stat null_device {};
    ASSERT_EQ(::stat("/dev/null", &null_device), 0);
    EXPECT_TRUE(S_ISCHR(null_device.st_mode));

    // A write that fails half-way: a full file system of the test's own.
    const std::string small = dir.file("small");
    // With 4096-byte pages the 8k file system holds two: the old p.json takes one and the fill
    // file the other. The temporary file can still be created, but there is no room for its first
    // byte, so the failure comes during the write.
    const std::string full = "mkdir " + small + " && mount -t tmpfs -o size=8k tmpfs " + small + " || exit 97; echo old > " +
                             small + "/p.json; dd if=/dev/zero of=" + small + "/fill bs=4096 count=1 2>/dev/null; ";
    // The tool's exit code is echoed into the output because the shell itself ends with that of
    // ls. The old file is printed after the run to show what the failed write left.
    const CommandResult r = zil_test::run_command(
        {"unshare", "-m", "sh", "-c",
         full + shell_quote(ZIL_TOOL_PATH) + " discover 127.0.0.2 --timeout 300 --retries 0 --prometheus-sd " + small +
             "/p.json 2>&1; echo \"exit $?\"; cat " + small + "/p.json; ls " + small},
        kRunLimitMs, netns_name());
    // 97 is the line's own sign that mkdir or mount failed, before the tool was started.
    if (r.exit_code == 97) GTEST_SKIP() << "no private mount namespace here: " << r.output;
    const std::string sentence = "zil: cannot write the Prometheus targets to " + small + "/p.json: cannot write " +
                                 small + "/p.json.tmp";
    // rfind with position 0 can match only at the start, so this asks whether the output begins
    // with the sentence.
    EXPECT_EQ(r.output.rfind(sentence, 0), 0u) << r.output;
    // One search ties together the system's reason, exit code 1 and the unchanged content "old".
    EXPECT_NE(r.output.find(": No space left on device; the file is left as it was.\nexit 1\nold\nfill\np.json\n"),
              std::string::npos)
        << r.output;
}

TEST_F(ToolRunTest, JsonOutputParses) {
    // The arguments are pasted into the line unquoted, so the shell splits them at the spaces; a
    // value with a space of its own would not work here.
    struct JsonCase {
        const char* args;
        const char* check;  // a Python expression over d, the parsed document
    };
    // The hex form 47e9726172643031 is G, the byte E9, then rard01. Four backslashes in the C++
    // text are two in the Python source and one in the string compared. 4000000000 is above
    // 2147483647, so a conversion to a signed 32-bit number would show as a negative value.
    const JsonCase cases[] = {
        {"discover 127.0.0.2 --retries 0 --timeout 500", "d['devices'][0]['model'] == 'Lumaset X5120'"},
        {"status 127.0.0.2",
         "d['printer']['errors'] == ['input tray missing'] and d['toners']['records'][0]['percent'] == 60 and "
         "len(d['alerts']['records']) == 3 and d['options']['SysName'] == 'zil-printer' and "
         "d['options']['InputTrays'][0]['InputTrayMediaSize'] == 25 and 'error' not in d['storage']"},
        {"jobs 127.0.0.2", "[j['job_id_hex'] for j in d['jobs']][1] == '47e9726172643031' and "
                           "d['jobs'][1]['job_id'] == 'G\\\\xE9rard01' and d['jobs'][1]['uint_16_5'] == 4000000000"},
        {"charset 127.0.0.2", "d['printer']['mib_enum'] == 106 and d['jobs']['name'] == 'UTF-8'"},
        {"status 127.0.0.3 --timeout 200 --retries 0", "d['error']['code'] == -203"},
    };
    for (const JsonCase& c : cases) {
        SCOPED_TRACE(c.args);
        // Standard error is dropped so that only the document reaches Python. It is also the
        // assert's message, so a failed check shows what was parsed.
        const CommandResult r = shell(std::string("\"$ZIL\" ") + c.args +
                                      " --json 2>/dev/null | /usr/bin/python3 -c " +
                                      shell_quote(std::string("import json,sys; d=json.load(sys.stdin); "
                                                              "assert ") + c.check + ", d; print('json ok')"));
        ASSERT_FALSE(r.timed_out);
        EXPECT_NE(r.output.find("json ok"), std::string::npos) << r.output;
    }
}

TEST_F(ToolRunTest, SnmpV3WithPassPhrasesFromFilesAndNoEcho) {
    // snmpsim's own SNMPv3 user; the context selects the data like a community.
    zil_test::TempDir dir("zil-tool-");
    ASSERT_TRUE(dir.ok());
    // The file ends in a newline, which must not become part of the phrase: the key derived from
    // it would differ and the first run would fail.
    ASSERT_TRUE(zil_test::write_file(dir.file("auth"), "auctoritas\n"));
    ASSERT_TRUE(zil_test::write_file(dir.file("priv"), "privatus\n"));
    // Shared by both runs, which differ only in where the pass phrases come from and whether they
    // are right.
    const std::vector<std::string> v3 = {"--v3", "--user", "simulator", "--level", "priv", "--auth", "md5",
                                         "--priv", "des", "--context", "public", "--timeout", "1000", "--retries", "0"};
    std::vector<std::string> args = {"charset", kPrinter, "--auth-pass-file", dir.file("auth"), "--priv-pass-file",
                                     dir.file("priv")};
    args.insert(args.end(), v3.begin(), v3.end());
    CommandResult r = zil(args);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("Printer MIB texts: 106"), std::string::npos) << r.output;

    // A wrong pass phrase (the answer fails authentication and is dropped):
    // a sentence, and neither phrase shown anywhere, not even in the log.
    args = {"charset", kPrinter, "--auth-pass", "wrong-phrase-1", "--priv-pass-file", "-"};
    args.insert(args.end(), v3.begin(), v3.end());
    // The operand "-" makes the tool read the privacy phrase from standard input, which echo
    // supplies. zil is the last command of the pipe, so the exit code checked below is its own.
    std::string line = "echo wrong-phrase-2 | \"$ZIL\"";
    for (const std::string& a : args) line += " " + shell_quote(a);
    // With --debug and both streams joined, the search covers the log as well. The two phrases
    // share the beginning "wrong-phrase", so one search finds either.
    r = shell(line + " --debug 2>&1");
    EXPECT_EQ(r.output.find("wrong-phrase"), std::string::npos) << r.output;
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("zil: cannot open the printer at 127.0.0.2: "), std::string::npos) << r.output;
}

TEST_F(ToolRunTest, DebugLinesGoToStandardErrorOnly) {
    // Compared as a whole, so a single log line on standard output would fail it.
    CommandResult out = shell("\"$ZIL\" charset 127.0.0.2 --debug 2>/dev/null");
    EXPECT_EQ(out.exit_code, 0);
    EXPECT_EQ(out.output, "Printer MIB texts: 106 (UTF-8)\nJob texts:         106 (UTF-8)\n");
    // The order of the redirections matters: standard error first takes over the captured output,
    // and only then is standard output thrown away. The other way round both would be lost.
    CommandResult err = shell("\"$ZIL\" charset 127.0.0.2 --debug 2>&1 >/dev/null");
    // Log lines carry the module name in their header.
    EXPECT_NE(err.output.find("snmp"), std::string::npos) << err.output;
    EXPECT_NE(err.output.find("socket"), std::string::npos) << err.output;
    // Without the flag standard error stays empty, so the lines found above come from --debug.
    CommandResult quiet = shell("\"$ZIL\" charset 127.0.0.2 2>&1 >/dev/null");
    EXPECT_EQ(quiet.output, "");
}

}  // namespace
