// The example programs of examples/ against the simulated printer (snmpsim on
// 127.0.0.2:161 in a network namespace of this test): each prints what it
// promises and exits non-zero when the printer cannot be read.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/printer_namespace.h"
#include "support/snmpsim_agent.h"
#include "support/snmpv3_users.h"

namespace {

using zil_test::CommandResult;

constexpr char kPrinter[] = "127.0.0.2";
constexpr char kSilent[] = "127.0.0.3";  // nothing answers there
// The limit applies to each program run separately, not to a whole table of cases.
constexpr int kRunLimitMs = 60000;

// The line the option example prints for one option.
std::string option_line(const char* name, const std::string& value) {
    // The name is padded on the right to 32 columns, so an expected line matches only if the
    // example's spacing is the same.
    char line[128];
    std::snprintf(line, sizeof line, "  %-32s %s\n", name, value.c_str());
    return line;
}

// The first element of argv is the program to run. The texts in present and absent are plain
// substrings of the whole output, so their order is not checked.
struct ExampleCase {
    const char* what;
    std::vector<std::string> argv;
    int exit_code;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

void run_cases(const std::vector<ExampleCase>& cases, const std::string& netns) {
    for (const ExampleCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandResult r = zil_test::run_command(c.argv, kRunLimitMs, netns);
        // A fatal check leaves this function at once, so a run that times out also skips the cases
        // after it in the table.
        ASSERT_FALSE(r.timed_out) << r.output;
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
        for (const std::string& text : c.present) EXPECT_NE(r.output.find(text), std::string::npos) << text << "\n" << r.output;
        for (const std::string& text : c.absent) EXPECT_EQ(r.output.find(text), std::string::npos) << text << "\n" << r.output;
    }
}

// The fixture passes itself to its base as template argument, which gives the base access to
// static hooks such as namespace_suffix() without virtual calls.
class ExamplesTest : public zil_test::PrinterNamespaceTest<ExamplesTest> {
public:
    static const char* namespace_suffix() { return "examples"; }
};

// The percentages follow from level and capacity: 600 of 1000 is 60% and 80 of 800 is 10%.
// Supplies that are not toner must stay out of the list, and finding no printer gives exit code 2.
TEST_F(ExamplesTest, DiscoverAndPrintTonerLevels) {
    run_cases(
        {
            {"directed discovery", {ZIL_EXAMPLE_DISCOVER_TONER, kPrinter, "500"}, 0,
             {"1 printer(s) found\n", "127.0.0.2  Lumaset X5120  (1.3.6.1.4.1.297.1.11.93.1.38.4.1)\n",
              "  Black Toner Cartridge: 60% (600 of 1000)\n", "  Cyan Toner Cartridge: 10% (80 of 800)\n"},
             {"Waste", "Drum", "error"}},
            {"nothing answers", {ZIL_EXAMPLE_DISCOVER_TONER, kSilent, "200"}, 2, {"0 printer(s) found\n"}, {"Lumaset"}},
        },
        netns_name());
}

// 1048575 KB divided by 1024 is just under 1024, so the MB option must show 1023, rounded down.
// The number in an "input tray" heading is separate from the InputTrayIndex option, which is why
// index 3 is expected while a heading for tray 3 is not.
TEST_F(ExamplesTest, ReadOptionsThroughTheOptionClasses) {
    run_cases(
        {
            {"supported printer", {ZIL_EXAMPLE_READ_OPTIONS, kPrinter}, 0,
             {option_line("SysName", "zil-printer"), option_line("PrinterRomVersionMajor", "1"),
              option_line("MemorySizeInKByte", "1048575"), option_line("MemorySizeInMByte", "1023"),
              option_line("DuplexModule", "yes"), "input tray 2:\n", option_line("InputTrayIndex", "3"),
              option_line("InputTrayType", "5")},
             {"error", "input tray 3:"}},
            {"other model", {ZIL_EXAMPLE_READ_OPTIONS, kPrinter, "other-model"}, 1,
             {"127.0.0.2: cannot open the printer (error -2)\n"}, {"SysName"}},
        },
        netns_name());
}

// The simulated printer and the example's command line both take their user from here, so names
// and pass phrases cannot drift apart.
const zil_test::V3User& sim_user() { return zil_test::v3_test_user("shaaes"); }

class V3ExamplesTest : public zil_test::PrinterNamespaceTest<V3ExamplesTest> {
public:
    static const char* namespace_suffix() { return "v3examples"; }
    static void adjust_printer(zil_test::SnmpsimAgent::Options& options) {
        options.extra_args = zil_test::snmpsim_v3_args(sim_user());
    }
};

// The second case changes nothing but the authentication pass phrase, so error -203 is down to
// that. The doubled backslashes stand for literal text: the example prints the bytes 0xFC and 0xFF
// of a job identifier as "\xFC\xFF".
TEST_F(V3ExamplesTest, ListJobsOverSnmpV3) {
    const zil_test::V3User& u = sim_user();
    run_cases(
        {
            {"right user", {ZIL_EXAMPLE_V3_JOBS, kPrinter, u.name, "sha", u.auth_pass, "aes", u.priv_pass, "public"}, 0,
             {"4 job(s)\n", "job FILE1234: type ", "job JOB17: type ", " (done), cancelled.ps, ",
              "job H\\xFC\\xFF: "},
             {"error"}},
            {"wrong pass phrase",
             {ZIL_EXAMPLE_V3_JOBS, kPrinter, u.name, "sha", "not-the-pass-phrase", "aes", u.priv_pass, "public"}, 1,
             {"127.0.0.2: cannot open the printer (error -203)\n"}, {"job("}},
        },
        netns_name());
}

}  // namespace
