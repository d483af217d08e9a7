// A real Net-SNMP agent as the opened device: snmpd with the supported
// family's sysObjectID on 127.0.0.3:161 inside a network namespace of this
// test (the API always talks to port 161). The storage and host-resources
// device records must say what snmpwalk reads from the same agent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/netns.h"
#include "support/snmpd_agent.h"
#include "zil.h"

namespace {

using zil_test::kPrinterFamilyOid;
using zil_test::Netns;
using zil_test::NetnsScope;
using zil_test::SnmpdAgent;

constexpr char kAddress[] = "127.0.0.3";
constexpr int32_t kTimeoutMs = 2000;
constexpr int32_t kRetries = 1;

constexpr char kStorageEntry[] = "1.3.6.1.2.1.25.2.3.1";
constexpr char kDeviceEntry[] = "1.3.6.1.2.1.25.3.2.1";

// One walked column: instance index (the rest of the OID after the column)
// to the value text as snmpwalk printed it, in walk order.
using Column = std::vector<std::pair<std::string, std::string>>;

// Walks one column with snmpwalk inside the namespace. Strings are printed
// in hex (-Ox) so texts with quotes, line breaks or odd bytes stay exact.
Column walk_column(const std::string& netns, const std::string& column, std::string* failure) {
    const auto r = zil_test::snmp_tool("snmpwalk", std::string("udp:") + kAddress + ":161", "public",
                                       {"-Ox", column}, "1", netns);
    Column out;
    if (r.exit_code != 0 || r.timed_out) {
        *failure = "snmpwalk " + column + " failed: " + r.output;
        return out;
    }
    const std::string prefix = "." + column + ".";
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find(" = ");
        if (line.rfind(prefix, 0) == 0 && eq != std::string::npos) {
            out.emplace_back(line.substr(prefix.size(), eq - prefix.size()), line.substr(eq + 3));
        } else if (!out.empty()) {
            out.back().second += "\n" + line;  // a long hex string goes on
        }
    }
    if (out.empty()) *failure = "snmpwalk " + column + " gave no rows: " + r.output;
    return out;
}

std::string value_after(const std::string& text, const std::string& type) {
    return text.rfind(type, 0) == 0 ? text.substr(type.size()) : std::string("<" + text + ">");
}

long long as_integer(const std::string& text) {
    const std::string v = value_after(text, "INTEGER: ");
    char* end = nullptr;
    const long long n = std::strtoll(v.c_str(), &end, 10);
    return end != v.c_str() ? n : -999999;
}

// The record's text: the bytes up to the first zero byte, cut to the field.
std::string as_record_text(const std::string& text, std::size_t field_size) {
    std::string v;
    if (text.rfind("Hex-STRING: ", 0) == 0) {
        std::istringstream bytes(text.substr(12));
        std::string hex;
        while (bytes >> hex) v.push_back(static_cast<char>(std::strtoul(hex.c_str(), nullptr, 16)));
    } else {
        v = value_after(text, "STRING: ");  // a string snmpwalk still printed as text
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    }
    v = v.substr(0, v.find('\0'));
    return v.substr(0, std::min(v.size(), field_size - 1));
}

// Code of an OBJECT IDENTIFIER value: its last arc when the OID is prefix.N
// for an N in the allowed list, else 0.
int32_t type_code(const std::string& text, const std::string& prefix, const std::vector<int>& allowed) {
    const std::string oid = value_after(text, "OID: .");
    if (oid.rfind(prefix + ".", 0) != 0) return 0;
    const std::string arc = oid.substr(prefix.size() + 1);
    if (arc.empty() || arc.find_first_not_of("0123456789") != std::string::npos) return 0;
    const int n = std::atoi(arc.c_str());
    return std::find(allowed.begin(), allowed.end(), n) != allowed.end() ? n : 0;
}

int32_t storage_code(const std::string& text) {
    return type_code(text, "1.3.6.1.2.1.25.2.1", {1, 2, 3, 4, 5, 6, 7, 8});
}

int32_t device_code(const std::string& text) {
    const int32_t code = type_code(text, "1.3.6.1.2.1.25.3.1", {1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 17,
                                                                18, 19, 20, 21});
    if (code != 0) return code;
    return type_code(text, "1.3.6.1.4.1.253.8.52.2",
                     {101, 102, 103, 104, 105, 106, 107, 108, 109, 151, 152, 153, 154, 201, 202, 203, 204, 205, 206,
                      207});
}

// Walks the given columns of a table, one snmpwalk per column.
std::map<std::string, Column> walk_table(const std::string& netns, const std::string& entry,
                                         const std::vector<int>& columns, std::string* failure) {
    std::map<std::string, Column> table;
    for (int c : columns) {
        const std::string column = entry + "." + std::to_string(c);
        table[std::to_string(c)] = walk_column(netns, column, failure);
        if (!failure->empty()) return table;
    }
    return table;
}

std::vector<std::string> indexes_of(const Column& column) {
    std::vector<std::string> out;
    for (const auto& [index, value] : column) out.push_back(index);
    return out;
}

class SnmpdDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ns_ = std::make_unique<Netns>("snmpd-dev");
        ZIL_REQUIRE_NETNS(*ns_);
        agent_ = std::make_unique<SnmpdAgent>(SnmpdAgent::Options::in_namespace(ns_->name(), kAddress, 161));
        ASSERT_TRUE(agent_->ok()) << agent_->error();  // an agent that does not start is a failure
        inside_ = std::make_unique<NetnsScope>(ns_->name());
        ASSERT_TRUE(inside_->ok()) << inside_->error();
        ASSERT_EQ(ZilInit(&handle_), 0);
        ASSERT_EQ(ZilInitDevice(handle_, kAddress, ZIL_PROTOCOL_UDP, kTimeoutMs, kRetries), 0) << agent_->log();
    }
    void TearDown() override {
        if (handle_ != nullptr) ZilUnInit(handle_);
        handle_ = nullptr;
        inside_.reset();
        agent_.reset();
        ns_.reset();
    }

    std::unique_ptr<Netns> ns_;
    std::unique_ptr<SnmpdAgent> agent_;
    std::unique_ptr<NetnsScope> inside_;
    CZilHandle* handle_ = nullptr;
};

TEST_F(SnmpdDeviceTest, TheFamilyIsSupported) {
    EXPECT_EQ(ZilIsSupportedOID(handle_, kPrinterFamilyOid), 1);
}

TEST_F(SnmpdDeviceTest, StorageRecordsAreTheAgentsTable) {
    // hrStorageSize of the memory rows (cached memory, buffers) moves while
    // the system runs, so it is walked before and after the library's read,
    // and the record must lie between the two (with a little slack for a
    // change that went back and forth). Everything else must be equal.
    std::string failure;
    auto before = walk_table(ns_->name(), kStorageEntry, {2, 3, 4, 5}, &failure);
    ASSERT_EQ(failure, "");
    int32_t count = -1;
    ASSERT_EQ(ZilGetNumberOfStorageInfo(handle_, &count), 0);
    std::vector<ZilStorageInfo> records(count > 0 ? count : 0);
    for (int32_t i = 0; i < count; ++i) ASSERT_EQ(ZilGetStorageInfo(handle_, i, &records[i]), 0) << i;
    auto after = walk_table(ns_->name(), kStorageEntry, {5}, &failure);
    ASSERT_EQ(failure, "");

    const auto& types = before["2"];
    const auto indexes = indexes_of(types);
    for (const char* c : {"3", "4", "5"}) ASSERT_EQ(indexes_of(before[c]), indexes) << "column " << c;
    ASSERT_EQ(indexes_of(after["5"]), indexes) << "the storage rows changed during the test";
    ASSERT_EQ(static_cast<std::size_t>(count), indexes.size());

    for (std::size_t i = 0; i < indexes.size(); ++i) {
        SCOPED_TRACE("hrStorageIndex " + indexes[i] + ", " + before["3"][i].second);
        const ZilStorageInfo& r = records[i];
        EXPECT_EQ(r.type, storage_code(types[i].second)) << types[i].second;
        EXPECT_EQ(r.allocation_units, as_integer(before["4"][i].second));
        EXPECT_EQ(std::string(r.description), as_record_text(before["3"][i].second, sizeof r.description));
        const long long a = as_integer(before["5"][i].second);
        const long long b = as_integer(after["5"][i].second);
        const long long slack = std::max(a, b) / 100 + 16;
        EXPECT_GE(r.size, std::min(a, b) - slack) << "walked " << a << " and " << b;
        EXPECT_LE(r.size, std::max(a, b) + slack) << "walked " << a << " and " << b;
    }
}

TEST_F(SnmpdDeviceTest, DeviceRecordsAreTheAgentsTable) {
    // The device table is fixed for a running agent (processors, network
    // interfaces of the namespace, disks), so every field must be equal.
    // snmpd leaves hrDeviceStatus out for some rows (the coprocessor row
    // guessed from /proc/cpuinfo, last in the table); the library reads every
    // column at the agent's GetNext position, so such a row's status is not
    // the agent's (hrDeviceErrors of the first row, a Counter32, gives -1).
    // Only the statuses snmpwalk shows are compared, by index, so a status
    // read from another row shows up as a mismatch.
    std::string failure;
    auto table = walk_table(ns_->name(), kDeviceEntry, {2, 3, 5}, &failure);
    ASSERT_EQ(failure, "");
    int32_t count = -1;
    ASSERT_EQ(ZilGetNumberOfDeviceInfo(handle_, &count), 0);

    const auto indexes = indexes_of(table["2"]);
    ASSERT_EQ(indexes_of(table["3"]), indexes);
    ASSERT_GE(table["5"].size(), 2u) << "too few statuses to compare";
    ASSERT_EQ(static_cast<std::size_t>(count), indexes.size());
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        SCOPED_TRACE("hrDeviceIndex " + indexes[i] + ", " + table["3"][i].second);
        ZilDeviceInfo r;
        ASSERT_EQ(ZilGetDeviceInfo(handle_, static_cast<int32_t>(i), &r), 0);
        EXPECT_EQ(r.type, device_code(table["2"][i].second)) << table["2"][i].second;
        const auto status = std::find_if(table["5"].begin(), table["5"].end(),
                                         [&](const auto& cell) { return cell.first == indexes[i]; });
        if (status != table["5"].end()) {
            EXPECT_EQ(r.status, as_integer(status->second));
        }
        EXPECT_EQ(std::string(r.description), as_record_text(table["3"][i].second, sizeof r.description));
    }
    ZilDeviceInfo past;
    EXPECT_EQ(ZilGetDeviceInfo(handle_, count, &past), ZIL_E_INDEX_RANGE);
}

}  // namespace
