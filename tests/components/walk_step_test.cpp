// The walk's stepping without an agent: an in-memory table answers each
// GetNext, and the stepper's rows, cells and end rules are checked directly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "components/walk_step.h"
#include "snmp/model/oid.h"
#include "snmp/model/pdu.h"
#include "snmp/model/value.h"
#include "snmp/model/varbind.h"
#include "snmp/model/varbind_list.h"
#include "framework/owned.h"

namespace {

using luc::Owned;

using Arcs = std::vector<std::uint32_t>;
// Numeric OID order, as an agent sorts its objects.
using Mib = std::map<Arcs, int>;

Arcs arcs_of(const std::string& text) {
    Arcs arcs;
    const char* p = text.c_str();
    while (*p != '\0') {
        char* end = nullptr;
        arcs.push_back(static_cast<std::uint32_t>(std::strtoul(p, &end, 10)));
        p = *end == '.' ? end + 1 : end;
    }
    return arcs;
}

std::string text_of(const Arcs& arcs) {
    std::string text;
    for (std::uint32_t a : arcs) text += (text.empty() ? "" : ".") + std::to_string(a);
    return text;
}

constexpr char kEntry[] = "1.3.6.1.4.1.99999.6.1";
std::string column(int c) { return std::string(kEntry) + "." + std::to_string(c); }
constexpr char kOtherColumn[] = "1.3.6.1.4.1.99999.8.1.1";

// A table in the agent: cells[c] lists the rows column c has; a cell's value
// is 100 * column + row. Unless `last`, something follows the table.
Mib table(const std::map<int, std::vector<int>>& cells, bool last = false) {
    Mib mib;
    for (const auto& [c, rows] : cells)
        for (int r : rows) mib[arcs_of(column(c) + "." + std::to_string(r))] = 100 * c + r;
    if (!last) mib[arcs_of("1.3.6.1.4.1.99999.7.1")] = 1;
    return mib;
}

// A table whose rows have the first table's index; one column of it.
constexpr char kSharedEntry[] = "1.3.6.1.4.1.99999.9.1";
constexpr char kSharedColumn[] = "1.3.6.1.4.1.99999.9.1.1";

Owned<ILusPdu> request(const std::vector<std::string>& oids) {
    Owned<ILusPdu> pdu(lus_create_pdu());
    for (const auto& oid : oids) pdu->add(lus_create_oid_text(oid.c_str()), nullptr);
    return pdu;
}

// Answers a GetNext in place as an SNMPv1 agent does: each binding becomes
// the next object; past the last one, noSuchName naming that binding, and
// the request echoed.
void answer_get_next(ILusPdu* pdu, const Mib& mib) {
    ILusVarBindList* bindings = pdu->get_varbind_list();
    for (std::size_t i = 0; i < bindings->count(); ++i) {
        auto next = mib.upper_bound(arcs_of(bindings->at(i)->get_oid()->text()));
        if (next == mib.end()) {
            pdu->set_error_status(2);
            pdu->set_error_index(static_cast<std::int64_t>(i + 1));
            return;
        }
    }
    for (std::size_t i = 0; i < bindings->count(); ++i) {
        auto next = mib.upper_bound(arcs_of(bindings->at(i)->get_oid()->text()));
        bindings->at(i)->set_oid(lus_create_oid_text(text_of(next->first).c_str()));
        bindings->at(i)->set_value(lus_create_value_int(next->second, ILusValue::SYNTAX_INTEGER));
    }
}

struct Walk {
    std::vector<std::string> indexes;        // row index of each row
    std::vector<std::vector<int>> values;    // -1 for an empty cell
    std::vector<std::vector<std::string>> oids;
    ELucWalkStep last = ELucWalkStep::ROW;
    std::int32_t status = 0;
};

Walk walk(const std::vector<std::string>& columns, const Mib& mib, const LucWalkTables& tables = {}) {
    Owned<ILusPdu> pdu = request(columns);
    Owned<ILusVarBindList> requested(pdu->get_varbind_list()->clone());
    CLucWalkStepper stepper(requested.get(), LucWalkLimits{}, tables);
    Walk w;
    for (int guard = 0; guard < 1000; ++guard) {
        w.status = stepper.prepare(pdu.get());
        if (w.status != 0) break;
        answer_get_next(pdu.get(), mib);
        w.last = stepper.step(pdu.get(), w.values.size(), 0, &w.status);
        if (w.last == ELucWalkStep::AGAIN) continue;
        if (w.last != ELucWalkStep::ROW) break;
        w.indexes.push_back(stepper.last_index());
        std::vector<int> values;
        std::vector<std::string> oids;
        ILusVarBindList* row = pdu->get_varbind_list();
        for (std::size_t i = 0; i < row->count(); ++i) {
            const ILusValue* v = row->at(i)->get_value();
            values.push_back(v->get_syntax() == ILusValue::SYNTAX_NULL ? -1 : v->get_int32());
            oids.push_back(row->at(i)->get_oid()->text());
        }
        w.values.push_back(values);
        w.oids.push_back(oids);
    }
    return w;
}

// Every cell of the first column's table lands in the row of its own index;
// a row exists when any column has a cell there; a missing cell is empty and
// named by its column and the row.
TEST(WalkStep, SparseCellsLandInTheirOwnRows) {
    struct Case {
        const char* name;
        std::map<int, std::vector<int>> cells;
        std::vector<std::vector<int>> expected;
    };
    const Case cases[] = {
        {"dense", {{1, {1, 2}}, {2, {1, 2}}, {3, {1, 2}}}, {{101, 201, 301}, {102, 202, 302}}},
        {"first column misses a middle row",
         {{1, {1, 3}}, {2, {1, 2, 3}}, {3, {1, 2, 3}}},
         {{101, 201, 301}, {-1, 202, 302}, {103, 203, 303}}},
        {"first column misses the last row",
         {{1, {1, 2}}, {2, {1, 2, 3}}, {3, {1, 2, 3}}},
         {{101, 201, 301}, {102, 202, 302}, {-1, 203, 303}}},
        {"middle column misses a row",
         {{1, {1, 2, 3}}, {2, {1, 3}}, {3, {1, 2, 3}}},
         {{101, 201, 301}, {102, -1, 302}, {103, 203, 303}}},
        {"each column misses other rows",
         {{1, {1, 3, 4}}, {2, {1, 2, 4, 5}}, {3, {1, 2, 3, 5, 6}}},
         {{101, 201, 301}, {-1, 202, 302}, {103, -1, 303}, {104, 204, -1}, {-1, 205, 305}, {-1, -1, 306}}},
        {"first column empty", {{1, {}}, {2, {4}}, {3, {}}}, {{-1, 204, -1}}},
        {"no rows at all", {{1, {}}, {2, {}}, {3, {}}}, {}},
        {"numeric order of indexes", {{1, {9, 10}}, {2, {10}}, {3, {9}}}, {{109, -1, 309}, {110, 210, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Walk w = walk({column(1), column(2), column(3)}, table(c.cells));
        EXPECT_EQ(w.last, ELucWalkStep::END);
        EXPECT_EQ(w.status, 0);
        ASSERT_EQ(w.values, c.expected);
        for (std::size_t r = 0; r < w.oids.size(); ++r)
            for (int col = 1; col <= 3; ++col)
                EXPECT_EQ(w.oids[r][col - 1], column(col) + w.indexes[r]) << "row " << r;
    }
}

// A wide table lines up as a narrow one: every column, the last ones too,
// misses one row, and each empty cell stays in its own row.
TEST(WalkStep, WideTableLinesUpEveryColumn) {
    constexpr int kColumns = 40;
    std::vector<std::string> columns;
    std::map<int, std::vector<int>> cells;
    std::vector<std::vector<int>> expected(3);
    for (int c = 1; c <= kColumns; ++c) {
        columns.push_back(column(c));
        const int missing = c % 3 + 1;
        for (int r = 1; r <= 3; ++r) {
            if (r != missing) cells[c].push_back(r);
            expected[r - 1].push_back(r == missing ? -1 : 100 * c + r);
        }
    }
    const Walk w = walk(columns, table(cells));
    EXPECT_EQ(w.last, ELucWalkStep::END);
    EXPECT_EQ(w.status, 0);
    ASSERT_EQ(w.values, expected);
    for (std::size_t r = 0; r < w.oids.size(); ++r)
        for (int c = 1; c <= kColumns; ++c) EXPECT_EQ(w.oids[r][c - 1], column(c) + w.indexes[r]) << "row " << r;
}

// A column of another table (its own index) rides along as the agent answers
// it; only the first column's table decides the rows.
TEST(WalkStep, ColumnOfAnotherTableIsLeftAsAnswered) {
    Mib mib = table({{1, {1, 3}}, {2, {1, 2, 3}}});
    for (int i = 7; i <= 9; ++i) mib[arcs_of(std::string(kOtherColumn) + "." + std::to_string(i))] = i;
    const Walk w = walk({column(1), column(2), kOtherColumn}, mib);
    EXPECT_EQ(w.status, 0);
    const std::vector<std::vector<int>> expected = {{101, 201, 7}, {-1, 202, 8}, {103, 203, 9}};
    EXPECT_EQ(w.values, expected);
}

// A table that shares the row index lines up as the first table does but
// never makes a row: its cell before, between and after the first table's
// rows is skipped, and each row has its own cell or an empty one.
TEST(WalkStep, SharedTableLinesUpByTheRowIndex) {
    Mib mib = table({{1, {1, 2, 3}}, {2, {1, 2, 3}}});
    for (int r : {0, 2, 5}) mib[arcs_of(std::string(kSharedColumn) + "." + std::to_string(r))] = 900 + r;
    LucWalkTables tables;
    tables.shared[tables.count++] = kSharedEntry;
    const std::vector<std::string> columns = {column(1), column(2), kSharedColumn};
    const Walk w = walk(columns, mib, tables);
    EXPECT_EQ(w.last, ELucWalkStep::END);
    EXPECT_EQ(w.status, 0);
    const std::vector<std::vector<int>> expected = {{101, 201, -1}, {102, 202, 902}, {103, 203, -1}};
    ASSERT_EQ(w.values, expected);
    for (std::size_t r = 0; r < w.oids.size(); ++r) EXPECT_EQ(w.oids[r][2], kSharedColumn + w.indexes[r]);
    // Taken by position instead, row 1 would get row 0's cell, and so on.
    EXPECT_NE(walk(columns, mib).values, expected);
}

// A column of another table that leaves its column has no cell in that row
// or any later one, and is no longer asked for.
TEST(WalkStep, OtherTableColumnHasNoCellOnceItLeaves) {
    Mib mib = table({{1, {1, 2, 3}}});
    for (int i : {7, 8}) mib[arcs_of(std::string(kOtherColumn) + "." + std::to_string(i))] = i;
    mib[arcs_of("1.3.6.1.4.1.99999.8.1.2.1")] = 77;  // the next column of that table
    const Walk w = walk({column(1), kOtherColumn}, mib);
    EXPECT_EQ(w.status, 0);
    const std::vector<std::vector<int>> expected = {{101, 7}, {102, 8}, {103, -1}};
    ASSERT_EQ(w.values, expected);
    EXPECT_EQ(w.oids[2][1], kOtherColumn);
}

// An SNMPv1 agent at the end of its view names one binding in noSuchName:
// only that column is retired, the others go on until the first column's
// table has no cell left.
TEST(WalkStep, NoSuchNameRetiresOnlyTheNamedColumn) {
    struct Case {
        const char* name;
        std::vector<std::string> columns;
        Mib mib;
        std::vector<std::vector<int>> expected;
    };
    Mib other_last = table({{1, {1, 2, 3}}, {2, {1, 2, 3}}}, true);
    other_last[arcs_of(std::string(kOtherColumn) + ".7")] = 7;
    const Case cases[] = {
        {"a column of the row's table", {column(1), column(2)}, table({{1, {1, 2, 3}}, {2, {1}}}, true),
         {{101, 201}, {102, -1}, {103, -1}}},
        {"another table's column", {column(1), column(2), kOtherColumn}, other_last,
         {{101, 201, 7}, {102, 202, -1}, {103, 203, -1}}},
        {"the first column", {column(2), column(1)}, table({{1, {1, 2, 3, 4}}, {2, {1, 2, 3}}}, true),
         {{201, 101}, {202, 102}, {203, 103}, {-1, 104}}},
        {"every column", {column(1), column(2)}, table({{1, {1}}, {2, {1}}}, true), {{101, 201}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Walk w = walk(c.columns, c.mib);
        EXPECT_EQ(w.last, ELucWalkStep::END);
        EXPECT_EQ(w.status, 0);
        EXPECT_EQ(w.values, c.expected);
    }
}

// Hand-made replies to one stepper: the end rules.
class WalkStepReplies : public ::testing::Test {
protected:
    void SetUp() override { columns_ = request({column(1)}); }
    ELucWalkStep step(const std::string& oid, std::size_t rows = 0, std::int64_t elapsed = 0,
                      std::int32_t error = 0, std::int32_t syntax = ILusValue::SYNTAX_INTEGER) {
        Owned<ILusPdu> reply(lus_create_pdu());
        reply->add(lus_create_oid_text(oid.c_str()), syntax == ILusValue::SYNTAX_INTEGER
                                                         ? lus_create_value_int(1, syntax)
                                                         : lus_create_value(syntax));
        reply->set_error_status(error);
        return stepper_.step(reply.get(), rows, elapsed, &status_);
    }

    Owned<ILusPdu> columns_;
    CLucWalkStepper stepper_{nullptr, LucWalkLimits{}};
    std::int32_t status_ = -99;
};

TEST_F(WalkStepReplies, EndRules) {
    struct Case {
        const char* name;
        std::vector<std::string> before;  // rows taken first
        std::string reply;
        std::int32_t error;
        std::int32_t syntax;
        ELucWalkStep expected;
        std::int32_t status;
    };
    const std::string c1 = column(1);
    const Case cases[] = {
        {"next column", {c1 + ".1"}, column(2) + ".1", 0, ILusValue::SYNTAX_INTEGER, ELucWalkStep::END, 0},
        {"same row again", {c1 + ".4"}, c1 + ".4", 0, ILusValue::SYNTAX_INTEGER, ELucWalkStep::END, 0},
        {"row before", {c1 + ".4.2"}, c1 + ".4.1", 0, ILusValue::SYNTAX_INTEGER, ELucWalkStep::END, 0},
        {"numerically after", {c1 + ".9"}, c1 + ".10", 0, ILusValue::SYNTAX_INTEGER, ELucWalkStep::ROW, 0},
        {"longer index after", {c1 + ".9"}, c1 + ".9.1", 0, ILusValue::SYNTAX_INTEGER, ELucWalkStep::ROW, 0},
        {"column itself", {}, c1, 0, ILusValue::SYNTAX_INTEGER, ELucWalkStep::END, 0},
        {"end of MIB view", {c1 + ".1"}, c1 + ".1", 0, ILusValue::SYNTAX_ENDOFMIBVIEW, ELucWalkStep::END, 0},
        {"noSuchName", {c1 + ".1"}, c1 + ".1", 2, ILusValue::SYNTAX_INTEGER, ELucWalkStep::END, 0},
        {"genErr", {c1 + ".1"}, c1 + ".2", 5, ILusValue::SYNTAX_INTEGER, ELucWalkStep::END, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stepper_ = CLucWalkStepper(columns_->get_varbind_list(), LucWalkLimits{});
        for (const auto& oid : c.before) ASSERT_EQ(step(oid), ELucWalkStep::ROW);
        EXPECT_EQ(step(c.reply, c.before.size(), 0, c.error, c.syntax), c.expected);
        EXPECT_EQ(status_, c.status);
    }
}

TEST_F(WalkStepReplies, ReplyWithoutTheColumnsAskedForFails) {
    stepper_ = CLucWalkStepper(columns_->get_varbind_list(), LucWalkLimits{});
    Owned<ILusPdu> empty(lus_create_pdu());
    EXPECT_EQ(stepper_.step(empty.get(), 0, 0, &status_), ELucWalkStep::END);
    EXPECT_EQ(status_, -7);
    Owned<ILusPdu> two = request({column(1) + ".1", column(2) + ".1"});
    EXPECT_EQ(stepper_.step(two.get(), 0, 0, &status_), ELucWalkStep::END);
    EXPECT_EQ(status_, -7);
}

// The real row limit: row 65,536 is kept, row 65,537 cuts the walk.
TEST_F(WalkStepReplies, RowLimitKeepsTheLastAllowedRowAndCutsTheNext) {
    stepper_ = CLucWalkStepper(columns_->get_varbind_list(), LucWalkLimits{});
    std::size_t rows = 0;
    ELucWalkStep result = ELucWalkStep::ROW;
    while (rows <= kLucWalkMaxRows) {
        result = step(column(1) + "." + std::to_string(rows + 1), rows);
        if (result != ELucWalkStep::ROW) break;
        ++rows;
    }
    EXPECT_EQ(kLucWalkMaxRows, 65536u);
    EXPECT_EQ(rows, kLucWalkMaxRows);
    EXPECT_EQ(result, ELucWalkStep::CUT);
    EXPECT_EQ(status_, -7);
    // A table of exactly that many rows ends normally.
    EXPECT_EQ(step(column(2) + ".1", rows), ELucWalkStep::END);
    EXPECT_EQ(status_, 0);
}

// The real time limit: a row that arrives once 600 s have passed cuts the
// walk; the end of the table is still an end.
TEST_F(WalkStepReplies, TimeLimitCutsTheWalk) {
    stepper_ = CLucWalkStepper(columns_->get_varbind_list(), LucWalkLimits{});
    EXPECT_EQ(kLucWalkMaxMilliseconds, 600000);
    EXPECT_EQ(step(column(1) + ".1", 0, kLucWalkMaxMilliseconds - 1), ELucWalkStep::ROW);
    EXPECT_EQ(step(column(1) + ".2", 1, kLucWalkMaxMilliseconds), ELucWalkStep::CUT);
    EXPECT_EQ(status_, -7);
    EXPECT_EQ(step(column(2) + ".1", 1, kLucWalkMaxMilliseconds), ELucWalkStep::END);
    EXPECT_EQ(status_, 0);
}

}  // namespace
