// The answer of `zil check` built from a status report made here: texts from
// the printer that would break the plugin format, labels that repeat, names
// left empty, and which problem leads the line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "check_command.h"
#include "exit_codes.h"

namespace {

using zil_tool::CheckAnswer;
using zil_tool::CheckThresholds;
using zil_tool::StatusReport;

ZilTonerInfo toner(const char* name, std::int32_t level, std::int32_t max) {
    ZilTonerInfo t{};
    std::snprintf(t.description, sizeof t.description, "%s", name);
    t.level = level;
    t.max_capacity = max;
    return t;
}

ZilInputTrayInfo tray(const char* name, std::int32_t level, std::int32_t max) {
    ZilInputTrayInfo t{};
    std::snprintf(t.name, sizeof t.name, "%s", name);
    t.current_level = level;
    t.max_capacity = max;
    return t;
}

ZilAlertInfo alert(std::int32_t severity, const char* text, std::int32_t code = 1) {
    ZilAlertInfo a{};
    a.severity = severity;
    a.code = code;
    std::snprintf(a.description, sizeof a.description, "%s", text);
    return a;
}

CheckThresholds defaults() {
    CheckThresholds t;
    std::string sentence;
    EXPECT_TRUE(zil_tool::parse_threshold_range("20:", &t.supply_warning, &sentence));
    EXPECT_TRUE(zil_tool::parse_threshold_range("5:", &t.supply_critical, &sentence));
    return t;
}

TEST(CheckAnswer, PrinterTextsCannotBreakTheFormat) {
    StatusReport r;
    r.printer.printer_status = 3;
    r.toners.records = {toner("Toner 'K'=black", 500, 1000), toner("Toner 'K'=black", 1, 1000), toner("", -3, 100)};
    r.inputs.records = {tray("", 250, 500), tray("Tray|1", 1, 3)};
    r.alerts.records = {alert(4, "Jam | area A"), alert(1, "ignored: severity other"), alert(3, "", 1101)};
    const CheckAnswer a = zil_tool::evaluate_check(r, defaults());
    EXPECT_EQ(a.state, zil_tool::kPluginCritical);
    // The critical alert leads although the printer listed it last; an alert
    // without a text is named by its code.
    EXPECT_EQ(a.line,
              "ZIL CRITICAL - critical alert: toner empty; Toner 'K'=black 0.1% (critical); warning alert: Jam / "
              "area A");
    EXPECT_EQ(a.perfdata,
              "'Toner _K__black'=50%;20:;5:;0;100 'Toner _K__black 2'=0.1%;20:;5:;0;100 'supply 3'=U;20:;5:;0;100 "
              "'input tray 1'=50%;;;0;100 'Tray_1'=33.3%;;;0;100");
}

}  // namespace
