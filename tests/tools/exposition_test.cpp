// The /probe page of the exporter from hand-built status reports: the series
// and their labels, the Printer MIB's special values, escaping, texts that
// are not UTF-8, and promtool's verdict on the result.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "exposition.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "text_form.h"

namespace {

using zil_tool::ProbeOutcome;
using zil_tool::StatusReport;

// The array reference lets the compiler deduce N, so a plain pointer does not compile here.
// snprintf writes at most N bytes including the NUL, so a text too long for the field is cut and
// still terminated.
template <std::size_t N>
void set_text(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text);
}

// Braces zero every field first, so whatever is not set here reads as 0 rather than as leftover
// memory. The page numbers supplies by their place in the vector, not by anything set here.
ZilTonerInfo supply(const char* description, std::int32_t unit, std::int32_t max, std::int32_t level) {
    ZilTonerInfo t{};
    set_text(t.description, description);
    t.supply_unit = unit;
    t.max_capacity = max;
    t.level = level;
    return t;
}

// group_index and location are the same for every alert; the location of -2 reappears as the label
// location="-2" in the expected zil_alert_info lines.
ZilAlertInfo alert(std::int32_t severity, std::int32_t group, std::int32_t code, const char* description) {
    ZilAlertInfo a{};
    a.severity = severity;
    a.group = group;
    a.group_index = 1;
    a.location = -2;
    a.code = code;
    set_text(a.description, description);
    return a;
}

// A printer with one of each kind of record, special values and awkward texts.
StatusReport sample_report() {
    StatusReport r;
    r.printer.printer_status = 3;
    // lowPaper (bit 0), inputTrayMissing (bit 8), overduePreventMaint (bit 14)
    // and bit 15, which has no name.
    r.printer.error_state[0] = 0x80;
    // Bits count from the most significant one of the first octet: bit 0 is 0x80 of octet 0 and
    // bit 8 is 0x80 of octet 1. Bit 14 is then 0x02 and bit 15 is 0x01 of octet 1.
    r.printer.error_state[1] = 0x80 | 0x02 | 0x01;
    r.toners.records = {
        supply("Black Toner", 19, 1000, 600),   // level, maximum and ratio
        supply("Waste \"bin\"", 13, 500, -3),  // some remaining: no level, no ratio
        supply("Unknown", 7, -2, -2),           // no series at all
        supply("Other\nline", 7, 100, -1),      // maximum only
        supply("Empty max", 8, 0, 50),          // level and maximum 0, no ratio
        supply("Over\\full", 99, 100, 150),     // ratio at most 1; unnamed unit stays a number
        supply("Caf\xC3\xA9 \xFF end", 19, 10, 5),  // UTF-8 kept, the stray byte replaced
    };
    ZilInputTrayInfo tray{};
    set_text(tray.name, "Tray 1");
    set_text(tray.media_name, "A4");
    tray.type = 3;
    tray.capacity_unit = 8;
    tray.max_capacity = 250;
    tray.current_level = -3;
    tray.status = 0;
    // A copy keeps capacity_unit 8, which is why both trays are expected with unit="sheets";
    // everything that should differ has to be overwritten below.
    ZilInputTrayInfo manual = tray;
    set_text(manual.name, "Manual");
    set_text(manual.media_name, "");
    manual.type = 5;
    // The reverse of the first tray: here the maximum is the special value and the level is real.
    // The page must show the level of 20 but neither a maximum nor a ratio.
    manual.max_capacity = -1;
    manual.current_level = 20;
    manual.status = 9;
    r.inputs.records = {tray, manual};
    ZilOutputTrayInfo out{};
    set_text(out.name, "Face down");
    out.status = 4;
    r.outputs.records = {out};
    // Severity 3 counts as critical once and 4 as warning twice. Severity 2 and group 99 have no
    // name, so the page is expected to show the bare numbers.
    r.alerts.records = {alert(3, 8, 801, "Tray 2 missing"), alert(4, 11, 1104, "Toner low"),
                        alert(4, 6, 3, "Cover open"), alert(2, 99, 7, "Odd severity")};
    ZilDeviceInfo printer{};
    printer.type = 5;
    printer.status = 2;
    set_text(printer.description, "Lumaset X5120");
    ZilDeviceInfo vendor{};
    vendor.type = 0;
    vendor.status = 3;
    set_text(vendor.description, "Finisher");
    r.devices.records = {printer, vendor};
    // Not part of a probe: the gate left them out.
    r.storage.status = ZIL_E_NOT_SUPPORTED;
    // Both of these statuses are failures, yet the tests expect zil_up 1 from this report, so it
    // also shows that the two parts do not decide whether the probe is up.
    r.options.refresh_status = ZIL_E_NOT_SUPPORTED;
    return r;
}

// getline drops the newline, and the one that ends the page yields no extra empty line. An empty
// string in the result therefore means a blank line within the page.
std::vector<std::string> lines_of(const std::string& page) {
    std::vector<std::string> lines;
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Compares whole lines, so "zil_up 1" does not match "zil_up 10" or a line that merely contains
// it. Tests for absence use find on the page instead, where a prefix is enough.
bool has_line(const std::string& page, const std::string& line) {
    for (const std::string& l : lines_of(page))
        if (l == line) return true;
    return false;
}

// Every sample's family has HELP and TYPE before it, each family once, and
// its samples stand together.
void expect_families_declared(const std::string& page) {
    // helped and typed hold only names met on earlier lines, which is how the order of declaration
    // before sample gets checked. finished holds the families whose run of samples has ended.
    std::set<std::string> helped, typed, finished;
    std::string current;
    for (const std::string& line : lines_of(page)) {
        // A failing ASSERT leaves only this helper, not the test that called it.
        ASSERT_FALSE(line.empty());
        std::istringstream words(line);
        std::string first, second, name;
        // On a declaration the three words are "#", "HELP" or "TYPE", and the family name. On a
        // sample line they are not used, since label values may contain spaces.
        words >> first >> second >> name;
        if (first == "#") {
            if (second == "HELP") {
                EXPECT_TRUE(helped.insert(name).second) << "HELP twice: " << line;
            }
            if (second == "TYPE") {
                EXPECT_TRUE(typed.insert(name).second) << "TYPE twice: " << line;
            }
            continue;
        }
        // The name ends at the brace that opens the labels or, without labels, at the space before
        // the value: "zil_up 1" gives "zil_up".
        const std::string sample = line.substr(0, line.find_first_of("{ "));
        std::string family = sample;
        // Histogram and summary samples carry a suffix that their declaration lacks. It is
        // stripped only if the shorter name has a TYPE, so a family whose own name ends in
        // "_count" keeps it.
        for (const char* suffix : {"_bucket", "_sum", "_count"}) {
            // The sizes are unsigned, so subtracting a suffix longer than the name would wrap
            // around; the comparison also rules out an empty base.
            const std::string base = sample.size() > std::strlen(suffix)
                                         ? sample.substr(0, sample.size() - std::strlen(suffix))
                                         : std::string();
            if (sample.ends_with(suffix) && typed.count(base) != 0) family = base;
        }
        EXPECT_EQ(helped.count(family), 1u) << line;
        EXPECT_EQ(typed.count(family), 1u) << line;
        // For samples of A, A, B, A, the step to B puts A into finished, and the last A then
        // fails. On the first sample current is still empty, so only an empty string is added.
        if (family != current) {
            EXPECT_EQ(finished.count(family), 0u) << "samples of " << family << " apart";
            finished.insert(current);
            current = family;
        }
    }
}

// promtool's "check metrics", which also lints names and help texts.
void expect_promtool_accepts(const std::string& page) {
    zil_test::TempDir dir("zil-exposition-");
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(zil_test::write_file(dir.file("page.txt"), page));
    // The shell is needed for the redirection, as promtool reads the metrics from standard input.
    // The single quotes hold as long as the path has no quote of its own. If promtool is not
    // installed, sh ends with 127 and the check fails instead of being skipped.
    const zil_test::CommandResult r =
        zil_test::run_command({"sh", "-c", "promtool check metrics < '" + dir.file("page.txt") + "'"}, 30000);
    EXPECT_EQ(r.exit_code, 0) << r.output << "\n" << page;
}

TEST(ExpositionTest, SeriesOfAFullReport) {
    // The outcome takes the report's address, so the report is a named local that lives until the
    // page is built.
    const StatusReport r = sample_report();
    const std::string page = zil_tool::probe_page(ProbeOutcome{&r, 0.25});
    // Indexes count from 1 and follow the place in the table: supply 3 has no series, yet the next
    // one is still index 4. The ratios are 600/1000 = 0.6, 150/100 held to 1, and 5/10 = 0.5. In
    // these literals \\\" stands for the two characters \" on the page, and \\n for a backslash
    // and an n, not a line break.
    const char* present[] = {
        "zil_up 1",
        "zil_probe_duration_seconds 0.25",
        "zil_printer_status 3",
        "zil_printer_detected_error{condition=\"lowPaper\"} 1",
        "zil_printer_detected_error{condition=\"noPaper\"} 0",
        "zil_printer_detected_error{condition=\"inputTrayMissing\"} 1",
        "zil_printer_detected_error{condition=\"inputTrayEmpty\"} 0",
        "zil_printer_detected_error{condition=\"overduePreventMaint\"} 1",
        "zil_supply_level{index=\"1\",description=\"Black Toner\",unit=\"percent\"} 600",
        "zil_supply_max_capacity{index=\"1\",description=\"Black Toner\",unit=\"percent\"} 1000",
        "zil_supply_level_ratio{index=\"1\",description=\"Black Toner\",unit=\"percent\"} 0.6",
        "zil_supply_max_capacity{index=\"2\",description=\"Waste \\\"bin\\\"\",unit=\"tenthsOfGrams\"} 500",
        "zil_supply_some_remaining{index=\"2\",description=\"Waste \\\"bin\\\"\",unit=\"tenthsOfGrams\"} 1",
        "zil_supply_max_capacity{index=\"4\",description=\"Other\\nline\",unit=\"impressions\"} 100",
        "zil_supply_level{index=\"5\",description=\"Empty max\",unit=\"sheets\"} 50",
        "zil_supply_max_capacity{index=\"5\",description=\"Empty max\",unit=\"sheets\"} 0",
        "zil_supply_level_ratio{index=\"6\",description=\"Over\\\\full\",unit=\"99\"} 1",
        "zil_supply_level_ratio{index=\"7\",description=\"Caf\xC3\xA9 \xEF\xBF\xBD end\",unit=\"percent\"} 0.5",
        "zil_input_tray_max_capacity{index=\"1\",name=\"Tray 1\",media_name=\"A4\",unit=\"sheets\",type=\"sheetFeedAutoRemovableTray\"} 250",
        "zil_input_tray_some_remaining{index=\"1\",name=\"Tray 1\",media_name=\"A4\",unit=\"sheets\",type=\"sheetFeedAutoRemovableTray\"} 1",
        "zil_input_tray_status{index=\"1\",name=\"Tray 1\",media_name=\"A4\",unit=\"sheets\",type=\"sheetFeedAutoRemovableTray\"} 0",
        "zil_input_tray_level{index=\"2\",name=\"Manual\",media_name=\"\",unit=\"sheets\",type=\"sheetFeedManual\"} 20",
        "zil_input_tray_status{index=\"2\",name=\"Manual\",media_name=\"\",unit=\"sheets\",type=\"sheetFeedManual\"} 9",
        "zil_output_tray_status{index=\"1\",name=\"Face down\"} 4",
        "zil_alerts{severity=\"critical\"} 1",
        "zil_alerts{severity=\"warning\"} 2",
        "zil_alerts{severity=\"other\"} 0",
        "zil_alerts{severity=\"warningBinaryChangeEvent\"} 0",
        "zil_alerts{severity=\"2\"} 1",
        "zil_alert_info{index=\"1\",severity=\"critical\",group=\"input\",location=\"-2\",code=\"801\","
        "description=\"Tray 2 missing\"} 1",
        "zil_alert_info{index=\"4\",severity=\"2\",group=\"99\",location=\"-2\",code=\"7\","
        "description=\"Odd severity\"} 1",
        "zil_device_status{index=\"1\",type=\"printer\",description=\"Lumaset X5120\"} 2",
        "zil_device_status{index=\"2\",type=\"0\",description=\"Finisher\"} 3",
    };
    for (const char* line : present) EXPECT_TRUE(has_line(page, line)) << line << "\n" << page;

    // Special values are never amounts; -1 and -2 give no level series.
    const char* absent[] = {
        "zil_supply_level{index=\"2\"",       "zil_supply_level_ratio{index=\"2\"", "{index=\"3\",description=\"Unknown\"",
        "zil_supply_level{index=\"4\"",       "zil_supply_level_ratio{index=\"4\"", "zil_supply_level_ratio{index=\"5\"",
        "zil_supply_some_remaining{index=\"1\"", "zil_input_tray_level{index=\"1\"",
        "zil_input_tray_max_capacity{index=\"2\"", "zil_input_tray_level_ratio{index=\"2\"", "condition=\"15\"",
        "zil_storage", "zil_option", " -1\n", " -2\n", " -3\n",
    };
    // Most entries are prefixes, so they match whatever the remaining labels or the value are. The
    // last three catch a special value printed as a sample; the label location="-2" does not match
    // them, as it has no space before the number and no newline after it.
    for (const char* text : absent) EXPECT_EQ(page.find(text), std::string::npos) << text << "\n" << page;
    expect_families_declared(page);
    expect_promtool_accepts(page);
}

TEST(ExpositionTest, FailedPartsAreLeftOutAndTheProbeIsDown) {
    struct Case {
        const char* name;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        void (*spoil)(StatusReport&);
        // Searched for as a substring, so "zil_alert" covers both zil_alerts and zil_alert_info,
        // and HELP or TYPE lines left behind for a missing family fail the case too.
        const char* gone;   // a family missing from the page
        // An entry ending in "{" or in a value can be met only by a real sample, not by the HELP
        // and TYPE lines alone.
        const char* kept;   // one that stays
    };
    const Case cases[] = {
        {"printer", [](StatusReport& r) { r.printer_status = ZIL_E_TIMEOUT; }, "zil_printer_status",
         "zil_supply_level{"},
        {"supplies", [](StatusReport& r) { r.toners.status = ZIL_E_NOT_AVAILABLE; }, "zil_supply_",
         "zil_printer_status 3"},
        {"input trays", [](StatusReport& r) { r.inputs.status = ZIL_E_TIMEOUT; }, "zil_input_tray_",
         "zil_output_tray_status{"},
        {"output trays", [](StatusReport& r) { r.outputs.status = ZIL_E_TIMEOUT; }, "zil_output_tray_",
         "zil_alerts{"},
        // A table cut short keeps its first records, but partial counts would mislead.
        {"alerts", [](StatusReport& r) { r.alerts.status = ZIL_E_DECODE; }, "zil_alert", "zil_device_status{"},
        {"devices", [](StatusReport& r) { r.devices.status = ZIL_E_TIMEOUT; }, "zil_device_status",
         "zil_input_tray_status{"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh report for each case keeps one failure from carrying over into the next, so
        // zil_up 0 is due to the single status spoilt here.
        StatusReport r = sample_report();
        c.spoil(r);
        const std::string page = zil_tool::probe_page(ProbeOutcome{&r, 1.5});
        EXPECT_TRUE(has_line(page, "zil_up 0")) << page;
        EXPECT_EQ(page.find(c.gone), std::string::npos) << page;
        EXPECT_NE(page.find(c.kept), std::string::npos) << page;
        expect_families_declared(page);
    }

    // Parts a probe does not read do not count.
    StatusReport r = sample_report();
    // A timeout would bring the probe down in any of the parts tried above; here it must not.
    // sample_report() only covers the milder "not supported" for these two.
    r.storage.status = ZIL_E_TIMEOUT;
    r.options.refresh_status = ZIL_E_TIMEOUT;
    EXPECT_TRUE(zil_tool::probe_up(ProbeOutcome{&r, 0}));

    // Not opened: the two series every page has and the reason, nothing else.
    const std::string page = zil_tool::probe_page(ProbeOutcome{nullptr, 2, "timeout"});
    // Compared as a whole, so an extra series, a changed help text or another order fails. The
    // duration of 2 must print without a decimal point.
    EXPECT_EQ(page,
              "# HELP zil_up 1 when the printer answered every read and is a supported model, else 0.\n"
              "# TYPE zil_up gauge\nzil_up 0\n"
              "# HELP zil_probe_duration_seconds How long the probe of the printer took.\n"
              "# TYPE zil_probe_duration_seconds gauge\nzil_probe_duration_seconds 2\n"
              "# HELP zil_probe_error_info Why zil_up is 0: resolve, timeout, unsupported, snmpv3, time_budget, "
              "read or error; the value is always 1.\n"
              "# TYPE zil_probe_error_info gauge\nzil_probe_error_info{reason=\"timeout\"} 1\n");
    expect_promtool_accepts(page);
}

// Options and storage tell who the printer is; a printer that fails them is
// still up, without those series.
StatusReport identity_report() {
    // Built on the sample so that the identity series are checked next to all the others; the two
    // statuses that sample_report() sets to failures must be turned to ZIL_OK here.
    StatusReport r = sample_report();
    r.options.refresh_status = ZIL_OK;
    // The status keeps its default, which the page treats as a successful read; the copier below
    // has to set a failure explicitly. Number and text are both filled in, and kind tells which
    // one counts.
    auto option = [](const char* name, zil_tool::OptionValue::Kind kind, std::int32_t number, const char* text) {
        zil_tool::OptionValue v;
        v.name = name;
        v.kind = kind;
        v.number = number;
        v.text = text;
        return v;
    };
    using K = zil_tool::OptionValue;
    // The version text and the three integers agree, so 2.10.3 is the expected firmware_version.
    // The memory is in units of 1024 bytes: 262144 * 1024 = 268435456. An empty text is still a
    // value and gives netware_name="", unlike a failed read.
    r.options.device = {option("SysName", K::Text, 0, "floor-2 \"east\" \\ copy"),
                        option("PrinterRomVersion", K::Text, 0, "Printer Controller v2.10.3 - Processor"),
                        option("PrinterRomVersionMajor", K::Integer, 2, ""),
                        option("PrinterRomVersionMinor", K::Integer, 10, ""),
                        option("PrinterRomVersionRevision", K::Integer, 3, ""),
                        option("MemorySizeInKByte", K::Integer, 262144, ""),
                        option("NetWareSAPUnitName", K::Text, 0, ""),
                        option("Scanner", K::Boolean, 1, ""),
                        option("DuplexModule", K::Boolean, 0, "")};
    // A failed read leaves its label out, never a stale value.
    zil_tool::OptionValue copier = option("Copier", K::Boolean, 1, "");
    // The number stays 1 on purpose: if the status were ignored, the page would show part="copier"
    // with 1, which the test looks for and rejects.
    copier.status = ZIL_E_NOT_SUPPORTED;
    r.options.device.push_back(copier);
    r.storage.status = ZIL_OK;
    ZilStorageInfo ram{};
    ram.type = 2;
    // 1024 * 3000000 = 3072000000 exceeds 2147483647, the largest signed 32-bit value, so the
    // multiplication has to be done in a wider type.
    ram.allocation_units = 1024;
    ram.size = 3000000;  // 3 GB: past 32 bits once in bytes
    set_text(ram.description, "Physical memory");
    ZilStorageInfo unknown{};
    unknown.type = 0;
    // Without a usable unit the size cannot be turned into bytes, so this record has no series. It
    // still takes index 2, and the disk after it stays index 3.
    unknown.allocation_units = -1;
    unknown.size = 10;
    set_text(unknown.description, "No unit");
    ZilStorageInfo disk{};
    disk.type = 4;
    disk.allocation_units = 4096;
    // A size of 0 is a real amount and must appear as 0, not be dropped like the record without a
    // unit.
    disk.size = 0;
    set_text(disk.description, "Disk");
    r.storage.records = {ram, unknown, disk};
    return r;
}

TEST(ExpositionTest, WhoThePrinterIs) {
    const StatusReport r = identity_report();
    const std::string page = zil_tool::probe_page(ProbeOutcome{&r, 0.5});
    const char* present[] = {
        "zil_up 1",
        "zil_printer_info{sys_name=\"floor-2 \\\"east\\\" \\\\ copy\",firmware=\"Printer Controller v2.10.3 - "
        "Processor\",firmware_version=\"2.10.3\",netware_name=\"\"} 1",
        "zil_printer_memory_bytes 268435456",
        "zil_printer_has{part=\"scanner\"} 1",
        "zil_printer_has{part=\"duplex_module\"} 0",
        "zil_storage_size_bytes{index=\"1\",type=\"RAM\",description=\"Physical memory\"} 3072000000",
        "zil_storage_size_bytes{index=\"3\",type=\"fixed disk\",description=\"Disk\"} 0",
    };
    for (const char* line : present) EXPECT_TRUE(has_line(page, line)) << line << "\n" << page;
    // The copier had a failed read and storage record 2 has no unit. The error reason must be
    // missing because this page is up.
    for (const char* text : {"part=\"copier\"", "zil_storage_size_bytes{index=\"2\"", "zil_probe_error_info"})
        EXPECT_EQ(page.find(text), std::string::npos) << text << "\n" << page;
    expect_families_declared(page);
    expect_promtool_accepts(page);

    // The identity parts failing: still up, their series gone, the rest kept.
    for (const bool storage_fails : {false, true}) {
        // Rebuilt in each round so that only one part fails at a time. The conditional below
        // yields the chosen status field itself, not a copy, so the assignment changes the report.
        StatusReport spoilt = identity_report();
        (storage_fails ? spoilt.storage.status : spoilt.options.refresh_status) = ZIL_E_TIMEOUT;
        const std::string down = zil_tool::probe_page(ProbeOutcome{&spoilt, 0.5});
        EXPECT_TRUE(has_line(down, "zil_up 1")) << down;
        // The two checks mirror each other: the family of the failed part must be gone and that of
        // the other part must remain, which shows that the two do not depend on each other.
        EXPECT_EQ(down.find(storage_fails ? "zil_storage_size_bytes" : "zil_printer_info"), std::string::npos);
        EXPECT_NE(down.find(storage_fails ? "zil_printer_info" : "zil_storage_size_bytes"), std::string::npos);
    }
}

TEST(ExpositionTest, ErrorReasonAndBuildInfo) {
    // Only a page that is down names a reason; one without a known reason says "error".
    const StatusReport r = sample_report();
    // A null reason means that none is known. As this report is up, it must not turn into "error"
    // the way it does for the page without a report below.
    EXPECT_EQ(zil_tool::probe_page(ProbeOutcome{&r, 1, nullptr}).find("zil_probe_error_info"), std::string::npos);
    StatusReport cut = sample_report();
    // One failed table is enough to bring the page down, which is what allows the reason "read" to
    // appear.
    cut.alerts.status = ZIL_E_TIMEOUT;
    EXPECT_TRUE(has_line(zil_tool::probe_page(ProbeOutcome{&cut, 1, "read"}), "zil_probe_error_info{reason=\"read\"} 1"));
    EXPECT_TRUE(has_line(zil_tool::probe_page(ProbeOutcome{nullptr, 1, nullptr}),
                         "zil_probe_error_info{reason=\"error\"} 1"));

    // The quotes in the last version show that build info goes through the same label escaping as
    // the probe page.
    const std::string info = zil_tool::build_info_text({"1.2.3", "5.9.3", "3.0.\"x\""});
    EXPECT_EQ(info,
              "# HELP zil_build_info The exporter's version and the Net-SNMP and OpenSSL it was built with; the "
              "value is always 1.\n# TYPE zil_build_info gauge\n"
              "zil_build_info{version=\"1.2.3\",netsnmp=\"5.9.3\",openssl=\"3.0.\\\"x\\\"\"} 1\n");
    expect_promtool_accepts(info);
    // The build's own versions, as zil --version names them.
    const zil_tool::BuildVersions v = zil_tool::build_versions();
    // True only if none of the three is empty, though a failure does not tell which one was.
    EXPECT_FALSE(v.zil.empty() || v.netsnmp.empty() || v.openssl.empty());
    // The expected text is put together from the same versions, so the test fixes the wording and
    // holds for whatever libraries the build uses.
    EXPECT_EQ(zil_tool::version_text(),
              "zil (libzil) " + v.zil + "\nbuilt with Net-SNMP " + v.netsnmp + " and OpenSSL " + v.openssl + "\n");
}

TEST(ExpositionTest, EmptyTablesKeepTheAlertCounts) {
    // A default report counts as fully read with empty tables, so it is up. That differs from a
    // null report, which means the printer was not opened.
    StatusReport r;
    const std::string page = zil_tool::probe_page(ProbeOutcome{&r, 0.1});
    EXPECT_TRUE(has_line(page, "zil_up 1"));
    // The four named severities are present even at 0, so a query finds a series before the first
    // alert occurs. Unnamed severities such as "2" appear only when an alert has them.
    for (const char* severity : {"other", "critical", "warning", "warningBinaryChangeEvent"})
        EXPECT_TRUE(has_line(page, std::string("zil_alerts{severity=\"") + severity + "\"} 0")) << page;
    // Searching for the prefix also shows that an empty table leaves no HELP or TYPE lines behind.
    EXPECT_EQ(page.find("zil_supply_"), std::string::npos);
    EXPECT_EQ(page.find("zil_alert_info"), std::string::npos);
    expect_promtool_accepts(page);
}

TEST(ExpositionTest, LabelValuesAndTexts) {
    struct Case {
        const char* in;
        const char* escaped;
    };
    // Only the backslash, the quote and the newline change. The fifth row has all three in a row:
    // three characters become six, and the backslashes added for the quote and the newline must
    // not be escaped again.
    const Case escapes[] = {
        {"plain", "plain"},
        {"a\\b", "a\\\\b"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"two\nlines", "two\\nlines"},
        {"\\\"\n", "\\\\\\\"\\n"},
        {"tab\tstays", "tab\tstays"},
    };
    for (const Case& c : escapes) EXPECT_EQ(zil_tool::escape_label_value(c.in), c.escaped) << c.in;

    struct Utf8Case {
        std::string field;
        std::string text;
    };
    // The UTF-8 bytes of U+FFFD, the replacement character.
    const std::string fffd = "\xEF\xBF\xBD";
    // Each byte that is not part of a valid sequence gets its own replacement, so the two bytes of
    // the cut sequence give two and the three of the surrogate give three. Valid sequences of two,
    // three and four bytes pass unchanged.
    const Utf8Case texts[] = {
        {"ASCII \\ \"", "ASCII \\ \""},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x96\xA8", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x96\xA8"},  // kept whole
        {"Latin-1 \xE9t\xE9", "Latin-1 " + fffd + "t" + fffd},
        {"cut \xE2\x82", "cut " + fffd + fffd},            // a sequence cut short
        {"overlong \xC0\xAF", "overlong " + fffd + fffd},
        {"surrogate \xED\xA0\x80", "surrogate " + fffd + fffd + fffd},
        {"\xFF\xFE", fffd + fffd},
    };
    // One more than the length takes in the NUL that c_str() ends with, like a fixed-size field
    // that holds a terminated text.
    for (const Utf8Case& c : texts) EXPECT_EQ(zil_tool::utf8_text(c.field.c_str(), c.field.size() + 1), c.text);
    // The field's size bounds the text even without a NUL.
    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    // The size given is one less than the array, so a "d" in the result would mean reading past
    // the bound.
    EXPECT_EQ(zil_tool::utf8_text(unterminated, 3), "abc");

    // A third needs 16 digits, while 0.6 must not grow a tail of rounding digits, and four billion
    // must not switch to an exponent. 1e300 * 1e10 overflows a double to infinity. The -2 prints
    // as it is, so special values have to be filtered out before this function is called.
    const std::pair<double, const char*> values[] = {{0, "0"},           {600, "600"},     {-2, "-2"},
                                                     {0.6, "0.6"},       {1.0 / 3, "0.3333333333333333"},
                                                     {4000000000.0, "4000000000"}, {1e300 * 1e10, "+Inf"}};
    for (const auto& [value, text] : values) EXPECT_EQ(zil_tool::sample_value(value), text);
}

}  // namespace
