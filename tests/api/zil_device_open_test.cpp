// Opening a device on a handle: model check, communities of the handle, and
// what the handle holds after a failed opening. The simulated printer answers
// on 127.0.0.2:161 inside a namespace of this test; the community selects
// its data ("public"/"private" the supported printer, "other-model" another).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "api/zil_device_open.h"
#include "api/zil_handle.h"
#include "device/zil_device_status.h"
#include "support/printer_namespace.h"
#include "zil_options.h"

namespace {

constexpr char kPrinter[] = "127.0.0.2";
constexpr std::int32_t kUdp = 1;
constexpr std::int32_t kTimeoutMs = 1000;
constexpr std::int32_t kRetries = 1;

class DeviceOpenTest : public zil_test::PrinterNamespaceTest<DeviceOpenTest> {
public:
    static const char* namespace_suffix() { return "open"; }

protected:
    void SetUpInside() override {
        handle_ = zil_create_handle();
        ASSERT_NE(handle_, nullptr);
    }
    void TearDownInside() override { delete handle_; }
    std::int32_t open(const char* address = kPrinter, std::int32_t transport = kUdp) {
        return zil_open_device(handle_, address, transport, 0, nullptr, kTimeoutMs, kRetries);
    }

    CZilHandle* handle_ = nullptr;
};

TEST_F(DeviceOpenTest, SupportedPrinterGetsBothObjects) {
    ASSERT_EQ(open(), 0);
    ASSERT_NE(handle_->option(), nullptr);
    ASSERT_NE(handle_->status(), nullptr);
    EXPECT_EQ(handle_->status()->port(), 161);
    EXPECT_EQ(handle_->status()->read_community(), nullptr);  // the component default "public"
    EXPECT_STREQ(handle_->status()->write_community(), "private");
    std::int32_t n = 0;
    ASSERT_EQ(handle_->status()->count_toners(&n), 0);
    EXPECT_EQ(n, 2);
    // "private" serves the printer with its job cancel objects.
    EXPECT_EQ(handle_->status()->cancel_job("FILE1234"), 0);
}

TEST_F(DeviceOpenTest, OtherModelKeepsOptionObjectOnly) {
    ASSERT_EQ(open(), 0);
    ASSERT_EQ(handle_->set_community(CZilHandle::COMMUNITY_GET_OPTION, "other-model"), 0);
    EXPECT_EQ(open(), -2);
    ASSERT_NE(handle_->option(), nullptr);
    EXPECT_EQ(handle_->status(), nullptr);  // the earlier device's status is gone too
    EXPECT_TRUE(handle_->option()->is_supported_OID("1.3.6.1.4.1.297.1.11.93.1.38.4.10"));
    EXPECT_FALSE(handle_->option()->is_supported_OID("1.3.6.1.4.1.297.1.11.93.1.38.4.1."));
}

TEST_F(DeviceOpenTest, EmptyCommunityFallsBackToDefaults) {
    ASSERT_EQ(handle_->set_community(CZilHandle::COMMUNITY_GET_OPTION, "other-model"), 0);
    EXPECT_EQ(open(), -2);
    ASSERT_EQ(handle_->set_community(CZilHandle::COMMUNITY_GET_OPTION, ""), 0);
    EXPECT_EQ(open(), 0);

    ASSERT_EQ(handle_->set_community(CZilHandle::COMMUNITY_GET_OPTION, "printer-sub"), 0);
    ASSERT_EQ(handle_->set_community(CZilHandle::COMMUNITY_WRITE, "printer"), 0);
    ASSERT_EQ(open(), 0);
    EXPECT_STREQ(handle_->status()->read_community(), "printer-sub");
    EXPECT_STREQ(handle_->status()->write_community(), "printer");
    EXPECT_EQ(handle_->status()->cancel_job("JOB17"), 0);
}

TEST_F(DeviceOpenTest, TransportChecks) {
    EXPECT_EQ(open(kPrinter, 3), -2);
    EXPECT_EQ(handle_->status(), nullptr);
    EXPECT_EQ(open(kPrinter, 4), -2);  // an IPv4 text with the IPv6 transport
    EXPECT_EQ(handle_->status(), nullptr);
    EXPECT_LT(zil_open_device(handle_, "127.0.0.9", kUdp, 0, nullptr, 200, 0), -200);  // no answer
    EXPECT_EQ(handle_->status(), nullptr);
}

}  // namespace
