// Get-data component against a simulated agent on 127.0.0.1: GETs, walks
// (including the end of the agent's MIB), SETs and argument checks.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "components/get_data.h"
#include "snmp/model/oid.h"
#include "snmp/model/packet_list.h"
#include "snmp/model/pdu.h"
#include "snmp/model/value.h"
#include "support/snmpsim_agent.h"
#include "support/socket_count.h"

namespace {

using zil_test::SnmpsimAgent;

constexpr int kTimeoutMs = 1000;
constexpr int kRetries = 1;

class GetDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SnmpsimAgent::Options o;
        o.data = {{"walk", std::string(ZIL_SOURCE_DIR) + "/tests/components/walk.snmprec"},
                  {"public", std::string(ZIL_SOURCE_DIR) + "/tests/fixtures/printer.snmprec"}};
        agent_ = new SnmpsimAgent(o);
    }
    static void TearDownTestSuite() {
        delete agent_;
        agent_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(agent_->ok()) << "no agent: " << agent_->error();
    }

    // A component ready for OIDs, or null (the test has failed then).
    ILucGetData* ready(const char* community = "walk", int version = 0, const LucV3Params* v3 = nullptr) {
        std::int32_t status = -1;
        ILucGetData* data = luc_create_get_data(&status);
        EXPECT_EQ(status, 0);
        if (data == nullptr) return nullptr;
        if (community != nullptr) data->set_community(community);
        status = data->init({.address = "127.0.0.1",
                             .port = agent_->port(),
                             .version = version,
                             .v3 = v3 != nullptr ? *v3 : LucV3Params{},
                             .timeout = kTimeoutMs,
                             .retries = kRetries});
        EXPECT_EQ(status, 0);
        components_.push_back(data);
        return data;
    }
    void TearDown() override {
        for (ILucGetData* d : components_) d->release();
    }

    static SnmpsimAgent* agent_;
    std::vector<ILucGetData*> components_;
};

SnmpsimAgent* GetDataTest::agent_ = nullptr;

struct ListDeleter {
    void operator()(ILusObjectList* l) const { l->release(); }
};
using ListPtr = std::unique_ptr<ILusObjectList, ListDeleter>;

// Row values in order as text.
std::vector<std::vector<std::string>> rows_of(ILusObjectList* list) {
    std::vector<std::vector<std::string>> rows;
    ILusListIterator* it = list->begin();
    for (ILusPdu* pdu = list->get(it); pdu != nullptr; list->advance(it), pdu = list->get(it)) {
        std::vector<std::string> row;
        ILusVarBindList* vbl = pdu->get_varbind_list();
        for (std::size_t i = 0; vbl != nullptr && i < vbl->count(); ++i) {
            ILusBuffer* text = vbl->at(i)->get_value()->to_text();
            row.emplace_back(text->data() != nullptr ? text->data() : "");
            text->release();
        }
        rows.push_back(row);
    }
    list->release_iterator(it);
    return rows;
}

TEST_F(GetDataTest, GetStringAndIntegers) {
    ILucGetData* d = ready();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->add_oid_string("1.3.6.1.2.1.1.5", true), 0);
    char text[256] = "unchanged";
    ASSERT_EQ(d->get_string(text, sizeof text), 0);
    EXPECT_STREQ(text, "walker");

    d = ready();
    ASSERT_EQ(d->add_oid_string("1.3.6.1.2.1.1.5", true), 0);
    char small[4];
    ASSERT_EQ(d->get_string(small, sizeof small), 0);
    EXPECT_STREQ(small, "wal");  // cut to the buffer with its NUL

    d = ready();
    ASSERT_EQ(d->add_oid_string("1.3.6.1.2.1.1.7", true), 0);
    int value = 0;
    ASSERT_EQ(d->get_integer(&value), 0);
    EXPECT_EQ(value, 72);

    d = ready();
    ASSERT_EQ(d->add_oid_string("1.3.6.1.4.1.99999.1.1.2", false), 0);
    ASSERT_EQ(d->add_oid_string("1.3.6.1.4.1.99999.1.1.10", false), 0);
    ASSERT_EQ(d->add_oid_string("1.3.6.1.2.1.1.7.0", false), 0);
    int values[3] = {};
    ASSERT_EQ(d->get_integers(values, 3), 0);
    EXPECT_EQ(values[0], 12);
    EXPECT_EQ(values[1], 13);
    EXPECT_EQ(values[2], 72);

    d = ready();
    ASSERT_EQ(d->add_oid_string("1.3.6.1.2.1.1.7.0", false), 0);
    int more[2] = {0, -5};
    EXPECT_EQ(d->get_integers(more, 2), -7);  // only one binding came back
    EXPECT_EQ(more[0], 72);
    EXPECT_EQ(more[1], -5);
}

TEST_F(GetDataTest, WalkReturnsOneRowPerTableRowInNumericOrder) {
    ILucGetData* d = ready();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->add_oid_string("1.3.6.1.4.1.99999.1.1", false), 0);
    ASSERT_EQ(d->add_oid_string("1.3.6.1.4.1.99999.1.2", false), 0);
    ListPtr rows(lus_create_object_list());
    ASSERT_EQ(d->get_data(rows.get(), "1.3.6.1.4.1.99999.1.1"), 0);
    const std::vector<std::vector<std::string>> expected = {{"11", "one"}, {"12", "two"}, {"13", "ten"}};
    EXPECT_EQ(rows_of(rows.get()), expected);
}

// The walk's exchanges (three rows and the one past the table) share one
// socket: the walk's request session keeps it.
TEST_F(GetDataTest, WalkOpensOneSocket) {
    ILucGetData* d = ready();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->add_oid_string("1.3.6.1.4.1.99999.1.1", false), 0);
    ASSERT_EQ(d->add_oid_string("1.3.6.1.4.1.99999.1.2", false), 0);
    ListPtr rows(lus_create_object_list());
    zil_test::SocketCounter sockets;
    ASSERT_EQ(d->get_data(rows.get(), "1.3.6.1.4.1.99999.1.1"), 0);
    EXPECT_EQ(rows->count(), 3u);
    EXPECT_EQ(sockets.count(), 1);
}

// A sparse table: the agent has no cell for column 2 in row 2 and none for
// column 3 in row 3. GetNext then answers with another row's or column's
// value, which must not land in this row; the cell stays empty (NULL, named
// by its own OID) and the later rows keep their own values. A column of
// another table (its own index) walked alongside is left as answered.
TEST_F(GetDataTest, WalkKeepsMissingCellsEmptyInTheirRow) {
    ILucGetData* d = ready();
    ASSERT_NE(d, nullptr);
    for (const char* column : {"1.3.6.1.4.1.99999.4.1.1", "1.3.6.1.4.1.99999.4.1.2", "1.3.6.1.4.1.99999.4.1.3",
                               "1.3.6.1.4.1.99999.5.1.1"}) {
        ASSERT_EQ(d->add_oid_string(column, false), 0);
    }
    ListPtr rows(lus_create_object_list());
    ASSERT_EQ(d->get_data(rows.get(), "1.3.6.1.4.1.99999.4.1.1"), 0);
    const std::vector<std::vector<std::string>> expected = {
        {"1", "a", "x", "other-1"}, {"2", "", "y", "other-2"}, {"3", "c", "", "other-3"}};
    ASSERT_EQ(rows_of(rows.get()), expected);

    struct Cell {
        std::size_t row, column;
        const char* oid;
    };
    const Cell empty_cells[] = {{1, 1, "1.3.6.1.4.1.99999.4.1.2.2"}, {2, 2, "1.3.6.1.4.1.99999.4.1.3.3"}};
    ILusListIterator* it = rows->begin();
    std::vector<ILusPdu*> pdus;
    for (ILusPdu* pdu = rows->get(it); pdu != nullptr; rows->advance(it), pdu = rows->get(it)) pdus.push_back(pdu);
    rows->release_iterator(it);
    for (const Cell& c : empty_cells) {
        SCOPED_TRACE(c.oid);
        ILusVarBind* cell = pdus.at(c.row)->get_varbind_list()->at(c.column);
        EXPECT_STREQ(cell->get_oid()->text(), c.oid);
        EXPECT_EQ(cell->get_value()->get_syntax(), ILusValue::SYNTAX_NULL);
    }
}

// Rows of the fixture table under `entry`, read from the snmprec file: one
// row per index that any of the columns has, in numeric order; a cell the
// table lacks is empty.
std::vector<std::vector<std::string>> fixture_rows(const std::string& entry, int columns) {
    std::ifstream in(std::string(ZIL_SOURCE_DIR) + "/tests/components/walk.snmprec");
    std::map<std::vector<unsigned>, std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        const std::string oid = line.substr(0, line.find('|'));
        if (oid.compare(0, entry.size() + 1, entry + ".") != 0) continue;
        std::vector<unsigned> arcs;
        std::istringstream parts(oid.substr(entry.size() + 1));
        for (std::string arc; std::getline(parts, arc, '.');) arcs.push_back(static_cast<unsigned>(std::stoul(arc)));
        const int column = static_cast<int>(arcs.front());
        arcs.erase(arcs.begin());
        auto& row = rows[arcs];
        row.resize(static_cast<std::size_t>(columns));
        row[static_cast<std::size_t>(column - 1)] = line.substr(line.rfind('|') + 1);
    }
    std::vector<std::vector<std::string>> out;
    for (const auto& [index, row] : rows) out.push_back(row);
    return out;
}

// The first column misses a middle row (2) and the last rows (5, 6); the
// others miss rows of their own. Every cell stays in its own row.
TEST_F(GetDataTest, WalkOfASparseTableMatchesTheFixtureCellByCell) {
    const std::string entry = "1.3.6.1.4.1.99999.6.1";
    ILucGetData* d = ready();
    ASSERT_NE(d, nullptr);
    for (int c = 1; c <= 3; ++c) ASSERT_EQ(d->add_oid_string((entry + "." + std::to_string(c)).c_str(), false), 0);
    ListPtr rows(lus_create_object_list());
    ASSERT_EQ(d->get_data(rows.get(), (entry + ".1").c_str()), 0);
    const auto expected = fixture_rows(entry, 3);
    ASSERT_EQ(expected.size(), 6u);
    EXPECT_EQ(rows_of(rows.get()), expected);
}

TEST_F(GetDataTest, WalkEndsAtTheEndOfTheAgentsMib) {
    // An SNMPv1 agent answers the GetNext past its last object with noSuchName.
    ILucGetData* d = ready();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->add_oid_string("1.3.6.1.4.1.99999.9.1", false), 0);
    ListPtr rows(lus_create_object_list());
    ASSERT_EQ(d->get_data(rows.get(), "1.3.6.1.4.1.99999.9.1"), 0);
    const std::vector<std::vector<std::string>> expected = {{"5"}, {"6"}};
    EXPECT_EQ(rows_of(rows.get()), expected);
}

TEST_F(GetDataTest, WalkOfAnEmptyColumnGivesNoRows) {
    ILucGetData* d = ready();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->add_oid_string("1.3.6.1.4.1.99999.1.0", false), 0);
    ListPtr rows(lus_create_object_list());
    ASSERT_EQ(d->get_data(rows.get(), "1.3.6.1.4.1.99999.1.0"), 0);
    EXPECT_EQ(rows->count(), 0u);
}

TEST_F(GetDataTest, SetDataAcceptedAndRefused) {
    ILucGetData* d = ready();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->add_oid_integer("1.3.6.1.4.1.99999.2", "1", 1414), 0);
    EXPECT_EQ(d->set_data(), 0);

    d = ready();
    ASSERT_EQ(d->add_oid_integer("1.3.6.1.4.1.99999.3", "1", 1414), 0);
    EXPECT_EQ(d->set_data(), -7);
}

TEST_F(GetDataTest, CommunitySelectsTheAgentsData) {
    // "public" is the default community and serves the printer data here.
    ILucGetData* d = ready(nullptr);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->add_oid_string("1.3.6.1.2.1.1.5", true), 0);
    char text[256] = {};
    ASSERT_EQ(d->get_string(text, sizeof text), 0);
    EXPECT_STREQ(text, "zil-printer");
}

TEST_F(GetDataTest, OidChecks) {
    ILucGetData* d = ready();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->add_oid_string("1..3", false), -2);
    EXPECT_EQ(d->add_oid_string("1.3.", true), -2);
    EXPECT_EQ(d->add_oid_integer("1.3.x", "1", 5), -2);
}

TEST(GetDataOffline, ProtocolOfAddressTexts) {
    ILucGetData* d = luc_create_get_data();
    ASSERT_NE(d, nullptr);
    ILucNetworkAddress::EProtocol p = ILucNetworkAddress::PROTOCOL_NONE;
    EXPECT_EQ(d->get_protocol("10.0.0.1", &p), 0);
    EXPECT_EQ(p, ILucNetworkAddress::PROTOCOL_UDP);
    EXPECT_EQ(d->get_protocol("::1", &p), 0);
    EXPECT_EQ(p, ILucNetworkAddress::PROTOCOL_UDP6);
    EXPECT_EQ(d->get_protocol("0000000a:001122334455", &p), 0);
    EXPECT_EQ(p, ILucNetworkAddress::PROTOCOL_IPX);
    EXPECT_NE(d->get_protocol("printer.example", &p), 0);
    EXPECT_EQ(d->get_protocol(nullptr, &p), -2);
    d->release();
}

TEST(GetDataOffline, OperationsBeforeInitFail) {
    ILucGetData* d = luc_create_get_data();
    ASSERT_NE(d, nullptr);
    int v = 0;
    EXPECT_NE(d->add_oid_string("1.3.6", false), 0);
    EXPECT_NE(d->get_integer(&v), 0);
    d->release();
}

TEST(GetDataOffline, V3InitIgnoresARefusedUserName) {
    ILucGetData* d = luc_create_get_data();
    ASSERT_NE(d, nullptr);
    const std::string long_name(33, 'u');
    const LucV3Params p{long_name.c_str(), 2, 1, 1, "authpass1", "privpass1", ""};
    EXPECT_EQ(d->init({.address = "127.0.0.1", .port = 161, .version = 2, .v3 = p, .timeout = 100}), 0);
    d->release();
}

TEST(GetDataOffline, NoAnswerIsReportedAsFailure) {
    // Nothing listens on this port: the request fails after its retries.
    ILucGetData* d = luc_create_get_data();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->init({.address = "127.0.0.1", .port = 9, .timeout = 200}), 0);
    ASSERT_EQ(d->add_oid_string("1.3.6.1.2.1.1.5", true), 0);
    char text[16] = "x";
    EXPECT_LT(d->get_string(text, sizeof text), 0);
    EXPECT_STREQ(text, "x");
    d->release();
}

}  // namespace
