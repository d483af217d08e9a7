// zil check against the simulated printer in a network namespace of this
// test. One agent serves the printer in several states, one community each
// (the fixture with a few values changed): healthy, low toner, levels the
// printer cannot measure, an empty tray, and the fixture itself with its
// critical alert; another community answers as a model the library does not
// support, and 127.0.0.3 stays silent. Each case checks the exit code and the
// exact first line, performance data included.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/printer_namespace.h"
#include "support/temp_dir.h"

namespace {

using zil_test::CommandResult;

constexpr int kRunLimitMs = 60000;

constexpr char kBlackLevel[] = "1.3.6.1.2.1.43.11.1.1.9.1.1";  // of 1000
constexpr char kCyanLevel[] = "1.3.6.1.2.1.43.11.1.1.9.1.3";   // of 800
constexpr char kTray2Level[] = "1.3.6.1.2.1.43.8.2.1.10.1.2";  // of 500 sheets
constexpr char kAlertTable[] = "1.3.6.1.2.1.43.18.";
constexpr char kBlackName[] = "1.3.6.1.2.1.43.11.1.1.6.1.1";

// The printer fixture with values replaced ("TYPE|VALUE" by OID) and, when
// `no_alerts`, its alert table left out.
std::string printer_variant(const std::map<std::string, std::string>& values, bool no_alerts) {
    std::istringstream in(zil_test::read_file(zil_test::fixture_path("printer.snmprec")));
    std::string out;
    for (std::string line; std::getline(in, line);) {
        const std::string oid = line.substr(0, line.find('|'));
        if (no_alerts && oid.rfind(kAlertTable, 0) == 0) continue;
        const auto it = values.find(oid);
        out += it == values.end() ? line : oid + "|" + it->second;
        out += '\n';
    }
    return out;
}

zil_test::TempDir* g_data = nullptr;

std::string shell_quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class CheckRunTest : public zil_test::PrinterNamespaceTest<CheckRunTest> {
public:
    static const char* namespace_suffix() { return "check"; }
    static void adjust_printer(zil_test::SnmpsimAgent::Options& o) {
        g_data = new zil_test::TempDir("zil-check-");
        // Healthy: no alert, every supply and tray well above its threshold.
        const std::map<std::string, int> healthy = {{kCyanLevel, 600}, {kTray2Level, 400}};
        struct Variant {
            const char* community;
            std::map<std::string, int> levels;
        };
        // A supply whose name has two-byte, three-byte (two columns wide)
        // and combining characters: "Tóner 黒 ẽ" with e and a combining tilde.
        const std::string utf8_name = "54c3b36e657220e9bb9220" "65cc83";

        const Variant variants[] = {
            {"healthy", healthy},
            {"lowtoner", {{kCyanLevel, 80}, {kTray2Level, 400}}},
            // -3 some remaining, -2 unknown: neither is an empty cartridge.
            {"unmeasured", {{kBlackLevel, -3}, {kCyanLevel, -2}, {kTray2Level, 400}}},
            {"emptytray", {{kCyanLevel, 600}, {kTray2Level, 0}}},
        };
        o.data = {{"public", zil_test::fixture_path("printer.snmprec")},
                  {"othermodel", zil_test::fixture_path("other-model.snmprec")}};
        for (const Variant& v : variants) {
            const std::string path = g_data->file(std::string(v.community) + ".snmprec");
            std::map<std::string, std::string> values;
            for (const auto& [oid, level] : v.levels) values[oid] = "2|" + std::to_string(level);
            zil_test::write_file(path, printer_variant(values, true));
            o.data.emplace_back(v.community, path);
        }
        // snmpsim's own SNMPv3 user; the context picks the data set.
        zil_test::write_file(g_data->file("auth"), "auctoritas\n");
        zil_test::write_file(g_data->file("priv"), "privatus\n");
        const std::string path = g_data->file("utf8.snmprec");
        zil_test::write_file(path, printer_variant({{kBlackName, "4x|" + utf8_name}}, true));
        o.data.emplace_back("utf8", path);
    }
    static void TearDownTestSuite() {
        PrinterNamespaceTest<CheckRunTest>::TearDownTestSuite();
        delete g_data;
        g_data = nullptr;
    }

protected:
    // Standard output only: what a monitoring system reads.
    static CommandResult check(const std::vector<std::string>& args) {
        std::string line = shell_quote(ZIL_TOOL_PATH) + " check";
        for (const std::string& a : args) line += " " + shell_quote(a);
        return zil_test::run_command({"sh", "-c", line + " 2>/dev/null"}, kRunLimitMs, netns_name());
    }
};

std::string first_line(const std::string& output) { return output.substr(0, output.find('\n')); }

constexpr char kHealthyPerf[] =
    " | 'Black Toner Cartridge'=60%;20:;5:;0;100 'Cyan Toner Cartridge'=75%;20:;5:;0;100 'Tray 1'=50%;;;0;100 "
    "'Tray 2'=80%;;;0;100 'Bypass Tray'=U;;;0;100";

TEST_F(CheckRunTest, StatesGiveExitCodeAndStatusLine) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exit_code;
        std::string line;
    };
    const std::string quick_timeout = "300";
    const Case cases[] = {
        {"healthy", {"127.0.0.2", "--community", "healthy"}, 0,
         std::string("ZIL OK - printer idle, supplies Black Toner Cartridge 60%, Cyan Toner Cartridge 75%, 3 input "
                     "trays") + kHealthyPerf},
        {"low toner warns", {"127.0.0.2", "--community", "lowtoner"}, 1,
         "ZIL WARNING - Cyan Toner Cartridge 10% (warning) | 'Black Toner Cartridge'=60%;20:;5:;0;100 "
         "'Cyan Toner Cartridge'=10%;20:;5:;0;100 'Tray 1'=50%;;;0;100 'Tray 2'=80%;;;0;100 'Bypass Tray'=U;;;0;100"},
        {"low toner past -c", {"127.0.0.2", "--community", "lowtoner", "-w", "50:", "-c", "15:"}, 2,
         "ZIL CRITICAL - Cyan Toner Cartridge 10% (critical) | 'Black Toner Cartridge'=60%;50:;15:;0;100 "
         "'Cyan Toner Cartridge'=10%;50:;15:;0;100 'Tray 1'=50%;;;0;100 'Tray 2'=80%;;;0;100 'Bypass Tray'=U;;;0;100"},
        {"inverted range", {"127.0.0.2", "--community", "healthy", "-w", "@70:80", "-c", "~:100"}, 1,
         "ZIL WARNING - Cyan Toner Cartridge 75% (warning) | 'Black Toner Cartridge'=60%;@70:80;~:100;0;100 "
         "'Cyan Toner Cartridge'=75%;@70:80;~:100;0;100 'Tray 1'=50%;;;0;100 'Tray 2'=80%;;;0;100 "
         "'Bypass Tray'=U;;;0;100"},
        {"unmeasured levels are not 0 %", {"127.0.0.2", "--community", "unmeasured", "-c", "1:"}, 0,
         "ZIL OK - printer idle, supplies Black Toner Cartridge some remaining, Cyan Toner Cartridge level unknown, "
         "3 input trays | 'Black Toner Cartridge'=U;20:;1:;0;100 'Cyan Toner Cartridge'=U;20:;1:;0;100 "
         "'Tray 1'=50%;;;0;100 'Tray 2'=80%;;;0;100 'Bypass Tray'=U;;;0;100"},
        {"empty tray warns", {"127.0.0.2", "--community", "emptytray"}, 1,
         "ZIL WARNING - Tray 2 empty (warning) | 'Black Toner Cartridge'=60%;20:;5:;0;100 "
         "'Cyan Toner Cartridge'=75%;20:;5:;0;100 'Tray 1'=50%;;;0;100 'Tray 2'=0%;;;0;100 'Bypass Tray'=U;;;0;100"},
        {"empty tray critical", {"127.0.0.2", "--community", "emptytray", "--empty-tray", "critical"}, 2,
         "ZIL CRITICAL - Tray 2 empty (critical) | 'Black Toner Cartridge'=60%;20:;5:;0;100 "
         "'Cyan Toner Cartridge'=75%;20:;5:;0;100 'Tray 1'=50%;;;0;100 'Tray 2'=0%;;;0;100 'Bypass Tray'=U;;;0;100"},
        {"empty tray accepted", {"127.0.0.2", "--community", "emptytray", "--empty-tray", "ok"}, 0,
         "ZIL OK - printer idle, supplies Black Toner Cartridge 60%, Cyan Toner Cartridge 75%, 3 input trays | "
         "'Black Toner Cartridge'=60%;20:;5:;0;100 'Cyan Toner Cartridge'=75%;20:;5:;0;100 'Tray 1'=50%;;;0;100 "
         "'Tray 2'=0%;;;0;100 'Bypass Tray'=U;;;0;100"},
        {"tray thresholds", {"127.0.0.2", "--community", "healthy", "--tray-warning", "60:", "--tray-critical", "10:"},
         1,
         "ZIL WARNING - Tray 1 50% (warning) | 'Black Toner Cartridge'=60%;20:;5:;0;100 "
         "'Cyan Toner Cartridge'=75%;20:;5:;0;100 'Tray 1'=50%;60:;10:;0;100 'Tray 2'=80%;60:;10:;0;100 "
         "'Bypass Tray'=U;60:;10:;0;100"},
        // The fixture as it is: a critical alert, a warning alert, 10 % cyan;
        // tray 2 holds 1 of 500 sheets: 0.2 %, low but not empty.
        {"critical alert", {"127.0.0.2"}, 2,
         "ZIL CRITICAL - critical alert: Black toner is low; warning alert: Tray 2 is nearly empty; "
         "Cyan Toner Cartridge 10% (warning) | 'Black Toner Cartridge'=60%;20:;5:;0;100 "
         "'Cyan Toner Cartridge'=10%;20:;5:;0;100 'Tray 1'=50%;;;0;100 'Tray 2'=0.2%;;;0;100 'Bypass Tray'=U;;;0;100"},
        {"silent address", {"127.0.0.3", "--timeout", quick_timeout, "--retries", "0"}, 2,
         "ZIL CRITICAL - cannot open the printer at 127.0.0.3: the device did not answer within the time-out and "
         "retries (error -203)."},
        {"unsupported model", {"127.0.0.2", "--community", "othermodel"}, 3,
         "ZIL UNKNOWN - cannot open the printer at 127.0.0.2: the request was refused as invalid: an address that "
         "does not fit the protocol, a value out of range, or a device that is not a supported printer model "
         "(error -2)."},
        {"SNMPv3 as zil status takes it",
         {"127.0.0.2", "--v3", "--user", "simulator", "--level", "priv", "--auth", "md5", "--priv", "des",
          "--auth-pass-file", g_data->file("auth"), "--priv-pass-file", g_data->file("priv"), "--context", "healthy"},
         0,
         std::string("ZIL OK - printer idle, supplies Black Toner Cartridge 60%, Cyan Toner Cartridge 75%, 3 input "
                     "trays") + kHealthyPerf},
        {"no address", {}, 3, "ZIL UNKNOWN - 'zil check' needs more operands; see 'zil check --help'."},
        {"bad range", {"127.0.0.2", "-w", "20:10"}, 3,
         "ZIL UNKNOWN - --warning: the threshold range \"20:10\" ends below its start."},
        {"unknown option", {"127.0.0.2", "--colour"}, 3, "ZIL UNKNOWN - unknown option --colour; see 'zil --help'."},
        {"option of another command", {"127.0.0.2", "--filter", "all"}, 3,
         "ZIL UNKNOWN - --filter belongs to 'zil jobs'."},
        {"empty address", {""}, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandResult r = check(c.args);
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
        if (*c.line.c_str() != '\0') EXPECT_EQ(first_line(r.output), c.line);
        else EXPECT_EQ(first_line(r.output).rfind("ZIL UNKNOWN - ", 0), 0u) << r.output;
        EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "one line:\n" << r.output;
    }
}

TEST_F(CheckRunTest, OtherCommandsKeepTheirExitCodes) {
    // The plugin's thresholds belong to it; elsewhere a usage error stays 2.
    const CommandResult r = zil_test::run_command({ZIL_TOOL_PATH, "status", "127.0.0.2", "-w", "20:"}, kRunLimitMs,
                                                  netns_name());
    EXPECT_EQ(r.exit_code, 2) << r.output;
    EXPECT_NE(r.output.find("belong to 'zil check'"), std::string::npos) << r.output;
}

// Tables pad by display width: the level column of `zil status` starts in
// the same terminal column after a name of multi-byte, wide and combining
// characters as after a plain one.
TEST_F(CheckRunTest, StatusTablePadsByDisplayWidth) {
    const CommandResult r = zil_test::run_command(
        {"sh", "-c", shell_quote(ZIL_TOOL_PATH) + " status 127.0.0.2 --community utf8 2>/dev/null"}, kRunLimitMs,
        netns_name());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const std::string wide = "  T\xc3\xb3ner \xe9\xbb\x92 e\xcc\x83";  // 10 columns, 14 bytes
    const std::string plain = "  Cyan Toner Cartridge";
    std::string wide_line, plain_line;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(wide, 0) == 0) wide_line = line;
        if (line.rfind(plain, 0) == 0) plain_line = line;
    }
    ASSERT_FALSE(wide_line.empty()) << r.output;
    ASSERT_FALSE(plain_line.empty()) << r.output;
    // Both bars start at column 2 + 28 + 1; the wide name takes 4 bytes more
    // than columns.
    EXPECT_EQ(wide_line.find('['), 31u + 4) << wide_line;
    EXPECT_EQ(plain_line.find('['), 31u) << plain_line;
}

}  // namespace
