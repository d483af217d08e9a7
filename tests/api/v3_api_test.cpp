// SNMPv3 through the public functions: the simulated printer answers SNMPv3
// (user "shaaes", SHA + AES) on 127.0.0.2:161 inside a namespace of this test;
// the SNMPv3 context name selects its data as the community does.
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "device/usm_plugin.h"
#include "snmp/session/v3_session.h"
#include "support/agent_common.h"
#include "support/printer_api_test.h"
#include "support/snmpsim_agent.h"
#include "support/snmpv3_users.h"
#include "support/socket_count.h"
#include "zil.h"
#include "zil_options.h"

namespace {

using zil_test::usm_of;

constexpr char kPrinter[] = "127.0.0.2";
constexpr std::int32_t kUdp = 1;
constexpr std::int32_t kV3 = 2;

const zil_test::V3User& sim_user() { return zil_test::v3_test_user("shaaes"); }

class V3ApiTest : public zil_test::PrinterApiTest<V3ApiTest> {
public:
    static const char* namespace_suffix() { return "v3api"; }
    static void adjust_printer(zil_test::SnmpsimAgent::Options& options) {
        options.extra_args = zil_test::snmpsim_v3_args(sim_user());
    }
};

TEST_F(V3ApiTest, OpenAndReadTheSimulatedPrinter) {
    const ZilUsmParameters usm = usm_of(sim_user(), "public");
    ASSERT_EQ(ZilInitDeviceEx(handle_, kPrinter, kUdp, kV3, &usm, 1000, 1), 0);
    std::int32_t toners = -1;
    ASSERT_EQ(ZilGetNumberOfTonerInfo(handle_, &toners), 0);
    EXPECT_EQ(toners, 2);
    ZilTonerInfo toner{};
    EXPECT_EQ(ZilGetTonerInfo(handle_, 0, &toner), 0);
}

// The open device keeps the engine and keys: after the first request no
// later one probes or makes keys again, a walk's rows included.
TEST_F(V3ApiTest, RequestsAfterTheFirstUseTheDevicesEngine) {
    const ZilUsmParameters usm = usm_of(sim_user(), "public");
    ASSERT_EQ(ZilInitDeviceEx(handle_, kPrinter, kUdp, kV3, &usm, 1000, 1), 0);
    std::int32_t toners = -1;
    ASSERT_EQ(ZilGetNumberOfTonerInfo(handle_, &toners), 0);
    const std::uint64_t discovering = lus_v3_requests_discovering();
    const std::uint64_t sent = lus_v3_requests_sent();
    for (int round = 0; round < 3; ++round) {
        toners = -1;
        ASSERT_EQ(ZilGetNumberOfTonerInfo(handle_, &toners), 0);
        EXPECT_EQ(toners, 2);
    }
    EXPECT_GE(lus_v3_requests_sent() - sent, 3u * 3u);  // each walk: two rows and its end
    EXPECT_EQ(lus_v3_requests_discovering(), discovering);
    // Another handle has its own engines: its first request discovers.
    CZilHandle* other = nullptr;
    ASSERT_EQ(ZilInit(&other), 0);
    ASSERT_EQ(ZilInitDeviceEx(other, kPrinter, kUdp, kV3, &usm, 1000, 1), 0);
    ASSERT_EQ(ZilGetNumberOfTonerInfo(other, &toners), 0);
    EXPECT_GT(lus_v3_requests_discovering(), discovering);
    ZilUnInit(other);
}

// What `zil status` reads, options included: the handle discovers the
// printer's engine once, at opening, and every later request uses it.
TEST_F(V3ApiTest, OpeningAndOptionsDiscoverOnce) {
    CZilHandle* handle = nullptr;
    ASSERT_EQ(ZilInit(&handle), 0);
    const std::uint64_t discovering = lus_v3_requests_discovering();
    const std::uint64_t sent = lus_v3_requests_sent();
    const ZilUsmParameters usm = usm_of(sim_user(), "public");
    ASSERT_EQ(ZilInitDeviceEx(handle, kPrinter, kUdp, kV3, &usm, 1000, 1), 0);
    EXPECT_EQ(ZilIsSupportedOID(handle, "1.3.6.1.4.1.297"), 1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(ZilRefreshOptions(handle), 0);
        std::int32_t value = -1;
        ASSERT_EQ(ZilGetOptionValueInteger(handle, "MemorySizeInMByte", 0, &value), 0);
        EXPECT_EQ(value, 1023);
        std::int16_t flag = -1;
        ASSERT_EQ(ZilGetOptionValueBoolean(handle, "Copier", 0, &flag), 0);
        EXPECT_EQ(flag, 1);
        char text[256] = {};
        ASSERT_EQ(ZilGetOptionValueString(handle, "SysName", 0, text), 0);
        EXPECT_STREQ(text, "zil-printer");
    }
    ZilPrinterInfo printer{};
    ASSERT_EQ(ZilGetPrinterInfo(handle, &printer), 0);
    std::int32_t toners = -1;
    ASSERT_EQ(ZilGetNumberOfTonerInfo(handle, &toners), 0);
    // Opening (1), two refreshes of four GETs and four walks, the printer and
    // the toner table: far more than one request, one of them discovering.
    EXPECT_GE(lus_v3_requests_sent() - sent, 1u + 2u * 8u + 2u);
    EXPECT_EQ(lus_v3_requests_discovering() - discovering, 1u);
    ZilUnInit(handle);
}

// An option object that the application makes itself belongs to no handle:
// it keeps no engine, and each of its requests finds the engine anew.
TEST_F(V3ApiTest, AnApplicationsOwnOptionObjectKeepsNoEngine) {
    IZilPluginUSM* plugin = zil_create_plugin_usm();
    ASSERT_NE(plugin, nullptr);
    const ZilUsmParameters usm = usm_of(sim_user(), "public");
    plugin->set(kV3, &usm);
    const std::uint64_t discovering = lus_v3_requests_discovering();
    const std::uint64_t sent = lus_v3_requests_sent();
    {
        CZilMirrenHighOption option;
        ASSERT_EQ(option.Init(kUdp, kPrinter, plugin, 1000, 1, 0), 0);
        ASSERT_EQ(option.refresh_options(), 0);
        std::int32_t value = -1;
        ASSERT_EQ(option.get_option("MemorySizeInMByte", &value, 0), 0);
        EXPECT_EQ(value, 1023);
    }
    EXPECT_GT(lus_v3_requests_sent() - sent, 1u);
    EXPECT_EQ(lus_v3_requests_discovering() - discovering, lus_v3_requests_sent() - sent);
    plugin->release();
}

// A wrong pass phrase neither spoils nor borrows the right one's engine on
// the same handle: the options are read after it, in either order.
TEST_F(V3ApiTest, OptionsAfterAWrongPassPhrase) {
    zil_test::V3User wrong = sim_user();
    wrong.auth_pass = "not-the-pass-phrase";
    const ZilUsmParameters bad = usm_of(wrong, "public");
    const ZilUsmParameters good = usm_of(sim_user(), "public");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(ZilInitDeviceEx(handle_, kPrinter, kUdp, kV3, &bad, 500, 0), -203);
        ASSERT_EQ(ZilInitDeviceEx(handle_, kPrinter, kUdp, kV3, &good, 1000, 1), 0);
        ASSERT_EQ(ZilRefreshOptions(handle_), 0);
        char text[256] = {};
        ASSERT_EQ(ZilGetOptionValueString(handle_, "SysName", 0, text), 0);
        EXPECT_STREQ(text, "zil-printer");
    }
}

// SNMPv3 requests of a handle reuse the socket of its opening, as SNMPv1 ones do.
TEST_F(V3ApiTest, TheHandleReusesOneSocket) {
    const ZilUsmParameters usm = usm_of(sim_user(), "public");
    ASSERT_EQ(ZilInitDeviceEx(handle_, kPrinter, kUdp, kV3, &usm, 1000, 1), 0);
    zil_test::SocketCounter sockets;
    std::int32_t toners = -1;
    ASSERT_EQ(ZilGetNumberOfTonerInfo(handle_, &toners), 0);
    ASSERT_EQ(ZilRefreshOptions(handle_), 0);
    EXPECT_EQ(sockets.count(), 0);
}

// The open device keeps the credentials it was opened with: a discovery with
// other ones changes nothing it sends (the simulated printer knows only the
// opening's user, so any other name or pass phrase would go unanswered).
TEST_F(V3ApiTest, ALaterDiscoveryLeavesTheOpenDevicesCredentials) {
    zil_test::V3User other_pass = sim_user();
    other_pass.auth_pass = "another-auth-pass";
    other_pass.priv_pass = "another-priv-pass";
    const struct Case {
        const char* what;
        zil_test::V3User user;
    } cases[] = {{"another user", zil_test::v3_test_user("md5des")}, {"other pass phrases", other_pass}};
    const ZilUsmParameters opened = usm_of(sim_user(), "public");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(ZilInitDeviceEx(handle_, kPrinter, kUdp, kV3, &opened, 1000, 1), 0);
        const ZilUsmParameters found_with = usm_of(c.user, "public");
        std::int32_t count = -1;
        ASSERT_EQ(ZilFindDeviceSNMPEx(handle_, kPrinter, kUdp, kV3, &found_with, 300, 0, &count), 0);
        EXPECT_EQ(count, 0);
        std::int32_t toners = -1;
        EXPECT_EQ(ZilGetNumberOfTonerInfo(handle_, &toners), 0);
        EXPECT_EQ(toners, 2);
        ASSERT_EQ(ZilRefreshOptions(handle_), 0);
        char text[256] = {};
        EXPECT_EQ(ZilGetOptionValueString(handle_, "SysName", 0, text), 0);
        EXPECT_STREQ(text, "zil-printer");
    }
}

TEST_F(V3ApiTest, WrongPassPhraseFailsTheOpening) {
    zil_test::V3User wrong = sim_user();
    wrong.auth_pass = "not-the-pass-phrase";
    const ZilUsmParameters usm = usm_of(wrong, "public");
    // snmpsim drops a message that fails authentication without a Report, so
    // the request times out (snmpd answers with a Report: -214, see the
    // session tests).
    EXPECT_EQ(ZilInitDeviceEx(handle_, kPrinter, kUdp, kV3, &usm, 500, 0), -203);
}

TEST_F(V3ApiTest, DiscoveryFindsThePrinterOnlyWithTheRightUser) {
    struct Case {
        const char* what;
        bool right;
        std::int32_t found;
    };
    const Case cases[] = {{"right pass phrase", true, 1}, {"wrong pass phrase", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zil_test::V3User user = sim_user();
        if (!c.right) user.auth_pass = "not-the-pass-phrase";
        const ZilUsmParameters usm = usm_of(user, "public");
        std::int32_t count = -1;
        ASSERT_EQ(ZilFindDeviceSNMPEx(handle_, kPrinter, kUdp, kV3, &usm, 500, 0, &count), 0);
        EXPECT_EQ(count, c.found);
        if (c.found == 0) continue;
        char address[64] = {}, model[64] = {}, extra[64] = {}, oid[64] = {};
        ASSERT_EQ(ZilGetDeviceNext(handle_, address, model, extra, oid), 1);
        EXPECT_STREQ(address, kPrinter);
        EXPECT_STREQ(oid, zil_test::kPrinterFamilyOid);
    }
}

}  // namespace
