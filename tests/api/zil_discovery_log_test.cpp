// A discovery step that fails is logged by its name on the "Zil" log at
// error level, and the failure reaches the caller unchanged. The failing step
// here is the broadcast over IPX, which this machine's kernel does not serve
// (no datagram leaves the host).
#include <gtest/gtest.h>

#include <string>

#include "framework/log.h"
#include "support/log_capture.h"
#include "zil.h"

namespace {

TEST(ZilDiscoveryLog, FailedBroadcastIsLoggedByStepName) {
    if (ZilTransportAvailable(ZIL_PROTOCOL_IPX) != 0) GTEST_SKIP() << "IPX is served here; the broadcast would not fail";
    std::int32_t status = 0;
    ILucLogManager* manager = luc_get_log_manager(&status);
    ASSERT_NE(manager, nullptr);
    ILucLogSession* session = manager->get_session("Zil", &status);
    ASSERT_NE(session, nullptr);
    zil_test::LogCapture capture(session, LOG_ERROR);
    ASSERT_TRUE(capture.active());

    CZilHandle* handle = nullptr;
    ASSERT_EQ(ZilInit(&handle), 0);
    int32_t n = 5;
    const int32_t result = ZilFindDeviceSNMP(handle, "00000001:ffffffffffff", ZIL_PROTOCOL_IPX, 100, 0, &n);
    EXPECT_LT(result, 0);
    EXPECT_NE(result, ZIL_E_INVALID_ARG);  // the address and protocol were fine
    char a[64], m[64], e[64], o[64];
    EXPECT_EQ(ZilGetDeviceNext(handle, a, m, e, o), 0);
    ZilUnInit(handle);

    int steps = 0;
    for (const std::string& line : capture.lines()) {
        if (line.find("m_pFindDeviceSnmp->send_broad_cast()") != std::string::npos) ++steps;
        EXPECT_EQ(line.find("m_pFindDeviceSnmp->init()"), std::string::npos) << line;
    }
    EXPECT_EQ(steps, 1);
}

}  // namespace
