// Discovery through the exported functions, in a private test network:
// member 0 runs the library (this thread enters it), the others run agents
// on port 161 that answer 255.255.255.255 and ff02::1.
//   1 snmpd, the supported family, communities "public" and "findme" (IPv4, IPv6)
//   2 snmpd, another model of the same vendor ("...4.10")           (IPv4, IPv6)
//   3 snmpd, a sub-model of the family ("...4.1.1")                  (IPv4, IPv6)
//   4 scripted agent, the family, any community, answers 300 ms late (IPv4)
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/netns.h"
#include "support/scripted_agent.h"
#include "support/snmpd_agent.h"
#include "zil.h"

namespace {

using zil_test::kOtherModelOid;
using zil_test::kPrinterFamilyOid;
using zil_test::kPrinterSubOid;
using zil_test::NetnsScope;
using zil_test::ScriptedAgent;
using zil_test::SnmpdAgent;
using zil_test::TestNetwork;

constexpr int32_t kTimeoutMs = 1000;
constexpr char kModel[] = "Lumaset X5120";

struct Device {
    std::string address;
    std::string model;
    std::string oid;
    bool operator==(const Device&) const = default;
    bool operator<(const Device& o) const { return address < o.address; }
};

void PrintTo(const Device& d, std::ostream* os) { *os << d.address << "|" << d.model << "|" << d.oid; }

std::string v4(int member) { return TestNetwork::ipv4(member); }
// Link-local answers carry the interface they came in on, so the text can be
// used to reach the device afterwards.
std::string v6(int member) { return TestNetwork::ipv6_link_local(member) + "%" + TestNetwork::interface_name(); }

class DiscoveryApiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setup_ = {};
        net_ = new TestNetwork(5);
        if (!setup_.require(*net_, "test network")) return;
        auto snmpd = [](int member, const char* sys_object_id, std::vector<std::string> extra) {
            auto o = SnmpdAgent::Options::everywhere_in(net_->name(member));
            o.sys_object_id = sys_object_id;
            o.extra_config = std::move(extra);
            return new SnmpdAgent(o);
        };
        snmpd_.emplace_back(snmpd(1, kPrinterFamilyOid, {"rocommunity findme default", "rocommunity6 findme default"}));
        snmpd_.emplace_back(snmpd(2, kOtherModelOid, {}));
        snmpd_.emplace_back(snmpd(3, kPrinterSubOid, {}));
        for (auto& a : snmpd_) {
            if (!setup_.require(*a, "snmpd")) return;
        }
        ScriptedAgent::Options late;
        late.address = "0.0.0.0";
        late.port = 161;
        late.netns = net_->name(4);
        late.delay_ms = 300;
        late_ = new ScriptedAgent(late);
        setup_.require(*late_, "scripted agent");
    }
    static void TearDownTestSuite() {
        delete late_;
        late_ = nullptr;
        for (auto& a : snmpd_) delete a.release();
        snmpd_.clear();
        delete net_;
        net_ = nullptr;
    }
    void SetUp() override {
        ZIL_REQUIRE_NETNS(setup_);
        inside_ = std::make_unique<NetnsScope>(net_->name(0));
        ASSERT_TRUE(inside_->ok()) << inside_->error();
        ASSERT_EQ(ZilInit(&handle_), 0);
    }
    void TearDown() override {
        ZilUnInit(handle_);
        inside_.reset();
    }

    int32_t find(const char* destination = nullptr, int32_t protocol = ZIL_PROTOCOL_UDP, int32_t* count = nullptr) {
        int32_t n = -1;
        int32_t status = ZilFindDeviceSNMP(handle_, destination, protocol, kTimeoutMs, 0, count ? count : &n);
        return status;
    }
    // Every device from the read position on, in read order (bounded).
    std::vector<Device> read_all() {
        std::vector<Device> out;
        for (int guard = 0; guard < 20; ++guard) {
            char address[64] = {}, model[64] = {}, extra[64] = "x", oid[64] = {};
            if (ZilGetDeviceNext(handle_, address, model, extra, oid) != 1) break;
            EXPECT_STREQ(extra, "");
            out.push_back({address, model, oid});
        }
        return out;
    }
    std::set<Device> found(const char* destination = nullptr, int32_t protocol = ZIL_PROTOCOL_UDP) {
        int32_t n = -1;
        EXPECT_EQ(find(destination, protocol, &n), 0);
        std::vector<Device> all = read_all();
        EXPECT_EQ(n, static_cast<int32_t>(all.size()));
        return {all.begin(), all.end()};
    }

    static TestNetwork* net_;
    static std::vector<std::unique_ptr<SnmpdAgent>> snmpd_;
    static ScriptedAgent* late_;
    static zil_test::SuiteSetup setup_;
    std::unique_ptr<NetnsScope> inside_;
    CZilHandle* handle_ = nullptr;
};

TestNetwork* DiscoveryApiTest::net_ = nullptr;
std::vector<std::unique_ptr<SnmpdAgent>> DiscoveryApiTest::snmpd_;
ScriptedAgent* DiscoveryApiTest::late_ = nullptr;
zil_test::SuiteSetup DiscoveryApiTest::setup_;

const Device kFamily1{v4(1), kModel, kPrinterFamilyOid};
const Device kSub3{v4(3), kModel, kPrinterSubOid};
const Device kLate4{v4(4), kModel, kPrinterFamilyOid};

TEST_F(DiscoveryApiTest, BroadcastKeepsTheFamilyLastAnswerFirst) {
    int32_t n = -1;
    ASSERT_EQ(find(nullptr, ZIL_PROTOCOL_UDP, &n), 0);
    EXPECT_EQ(n, 3);  // the other model (member 2) answered but is not of the family
    const std::vector<Device> first = read_all();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0], kLate4);  // answered last, read first
    EXPECT_EQ(std::set<Device>(first.begin() + 1, first.end()), (std::set<Device>{kFamily1, kSub3}));
    EXPECT_TRUE(read_all().empty());
    ZilFindResetPosition(handle_);
    EXPECT_EQ(read_all(), first);

    // The same through the "Ex" form with SNMPv1 and SNMPv2c.
    for (int32_t version : {ZIL_SNMP_V1, ZIL_SNMP_V2C}) {
        const ZilUsmParameters usm{};
        n = -1;
        ASSERT_EQ(ZilFindDeviceSNMPEx(handle_, "255.255.255.255", ZIL_PROTOCOL_UDP, version, &usm, kTimeoutMs, 0, &n),
                  0)
            << version;
        EXPECT_EQ(n, 3) << version;
        const std::vector<Device> again = read_all();
        EXPECT_EQ(std::set<Device>(again.begin(), again.end()), (std::set<Device>{kFamily1, kSub3, kLate4}));
    }
}

TEST_F(DiscoveryApiTest, FiltersSelectAmongTheFamily) {
    const std::string family = kPrinterFamilyOid;
    struct Case {
        const char* name;
        std::vector<std::string> filters;
        std::set<Device> expected;
    } cases[] = {
        {"sub-model prefix", {kPrinterSubOid}, {kSub3}},
        {"any slot may match", {"9.9.9", kPrinterSubOid}, {kSub3}},
        {"plain text prefix", {family.substr(0, family.size() - 1)}, {kFamily1, kSub3, kLate4}},
        // The other model passes this filter but is not in the supported table.
        {"table first", {kOtherModelOid}, {}},
        {"no filter", {}, {kFamily1, kSub3, kLate4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZilFindClearFilter(handle_);
        for (const std::string& f : c.filters) ASSERT_EQ(ZilFindAddFilter(handle_, f.c_str()), 0);
        EXPECT_EQ(found(), c.expected);
    }
}

TEST_F(DiscoveryApiTest, FindCommunityKeepsTheLastNonEmptyValue) {
    ASSERT_EQ(ZilCommandString(handle_, "CmdSetCommunityFind", "findme"), 0);
    EXPECT_EQ(found(), (std::set<Device>{kFamily1, kLate4}));  // member 3 knows only "public"
    ASSERT_EQ(ZilCommandString(handle_, "CmdSetCommunityFind", ""), 0);
    EXPECT_EQ(found(), (std::set<Device>{kFamily1, kLate4}));
    // A device opening does not touch the find community either.
    EXPECT_EQ(ZilInitDevice(handle_, v4(1).c_str(), ZIL_PROTOCOL_UDP, kTimeoutMs, 0), 0);
    EXPECT_EQ(found(), (std::set<Device>{kFamily1, kLate4}));
}

TEST_F(DiscoveryApiTest, Ipv6AllNodesIsTheDefaultDestination) {
    EXPECT_EQ(found(nullptr, ZIL_PROTOCOL_UDP6),
              (std::set<Device>{{v6(1), kModel, kPrinterFamilyOid}, {v6(3), kModel, kPrinterSubOid}}));
    // A found address opens the device.
    EXPECT_EQ(ZilInitDevice(handle_, v6(1).c_str(), ZIL_PROTOCOL_UDP6, kTimeoutMs, 0), 0);
}

TEST_F(DiscoveryApiTest, ExplicitDestinations) {
    struct Case {
        std::string destination;
        int32_t protocol;
        std::set<Device> expected;
    } cases[] = {
        {v4(3), ZIL_PROTOCOL_UDP, {kSub3}},
        {v4(2), ZIL_PROTOCOL_UDP, {}},  // answers, other model
        {v4(0), ZIL_PROTOCOL_UDP, {}},  // nobody there: success, nothing found
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        EXPECT_EQ(found(c.destination.c_str(), c.protocol), c.expected);
    }
}

TEST_F(DiscoveryApiTest, RefusedDiscoveries) {
    // A call refused for its arguments sends nothing and changes nothing: the
    // previous result stays readable.
    int32_t n = 77;
    struct Case {
        const char* destination;
        int32_t protocol;
        int32_t expected;
    } cases[] = {
        {"::1", ZIL_PROTOCOL_UDP, ZIL_E_INVALID_ARG},
        {"10.203.0.2", ZIL_PROTOCOL_UDP6, ZIL_E_INVALID_ARG},
        {nullptr, ZIL_PROTOCOL_IPX, ZIL_E_INVALID_ARG},  // the IPv4 default is not IPX
        {"255.255.255.255", ZIL_PROTOCOL_IPX, ZIL_E_INVALID_ARG},
        {"not-an-address", ZIL_PROTOCOL_UDP, ZIL_E_VERSION_FORMAT},  // the resolver's -1
        // Protocol 3 is served by no transport, whatever the destination.
        {nullptr, ZIL_PROTOCOL_OTHER, ZIL_E_NOT_SUPPORTED},
        {"127.0.0.1", ZIL_PROTOCOL_OTHER, ZIL_E_NOT_SUPPORTED},
        {"10.203.0.2", ZIL_PROTOCOL_OTHER, ZIL_E_NOT_SUPPORTED},
        {nullptr, 4, ZIL_E_INVALID_ARG},
        {nullptr, 0, ZIL_E_INVALID_ARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.destination ? c.destination : "(null)") + " / " + std::to_string(c.protocol));
        ASSERT_EQ(find(v4(1).c_str()), 0);
        char address[64] = {}, model[64] = {}, extra[64] = {}, oid[64] = {};
        ASSERT_EQ(ZilGetDeviceNext(handle_, address, model, extra, oid), 1);
        EXPECT_EQ(find(c.destination, c.protocol, &n), c.expected);
        EXPECT_EQ(n, 77);  // not written
        EXPECT_EQ(ZilGetDeviceNext(handle_, address, model, extra, oid), 0);  // the read position stays too
        ZilFindResetPosition(handle_);
        EXPECT_EQ(read_all(), (std::vector<Device>{kFamily1}));
    }
    EXPECT_EQ(ZilFindDeviceSNMP(handle_, nullptr, ZIL_PROTOCOL_UDP, kTimeoutMs, 0, nullptr), ZIL_E_INVALID_ARG);
    EXPECT_EQ(ZilFindDeviceSNMP(nullptr, nullptr, ZIL_PROTOCOL_UDP, kTimeoutMs, 0, &n), ZIL_E_INVALID_ARG);

    // A discovery that ran and failed leaves nothing to read: IPX gets no
    // socket where the kernel has no IPX.
    if (ZilTransportAvailable(ZIL_PROTOCOL_IPX) == 0) {
        ASSERT_EQ(find(v4(1).c_str()), 0);
        EXPECT_EQ(find("00000001:ffffffffffff", ZIL_PROTOCOL_IPX, &n), ZIL_E_SOCKET_CREATE);
        ZilFindResetPosition(handle_);
        EXPECT_EQ(read_all().size(), 0u);
    }
}

}  // namespace
