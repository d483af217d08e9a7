// A discovery step that fails is logged by its name on the "Zil" log at
// error level, and the failure reaches the caller unchanged. The failing step
// here is the broadcast over IPX, which this machine's kernel does not serve
// (no datagram leaves the host).
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "framework/log.h"
#include "framework/status.h"
#include "zil.h"

namespace {

class ZilLogCapture final : public ILucLogOutput {
public:
    std::int32_t query_interface(LucIid, void** out) override {
        if (out != nullptr) *out = nullptr;
        return luc::kNoInterface;
    }
    std::int32_t query_interface_outer(LucIid iid, void** out) override { return query_interface(iid, out); }
    std::int32_t unsupported_entry() override { return luc::kNotSupported; }
    void release() override {}
    const char* get_type() override { return "test-capture"; }
    const char* get_name() override { return "api-test-zil-capture"; }
    std::int32_t write(const char* line) override {
        std::lock_guard<std::mutex> guard(m_lock);
        if (line != nullptr) m_lines.emplace_back(line);
        return 0;
    }
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_lines;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
};

TEST(ZilDiscoveryLog, FailedBroadcastIsLoggedByStepName) {
    if (ZilTransportAvailable(ZIL_PROTOCOL_IPX) != 0) GTEST_SKIP() << "IPX is served here; the broadcast would not fail";
    std::int32_t status = 0;
    ILucLogManager* manager = luc_get_log_manager(&status);
    ASSERT_NE(manager, nullptr);
    ILucLogSession* session = manager->get_session("Zil", &status);
    ASSERT_NE(session, nullptr);
    static ZilLogCapture capture;  // the session keeps it for the process
    ASSERT_EQ(session->add_output(&capture), 0);
    const std::int32_t saved = session->get_level();
    session->set_level(LOG_ERROR);

    CZilHandle* handle = nullptr;
    ASSERT_EQ(ZilInit(&handle), 0);
    int32_t n = 5;
    const int32_t result = ZilFindDeviceSNMP(handle, "00000001:ffffffffffff", ZIL_PROTOCOL_IPX, 100, 0, &n);
    EXPECT_LT(result, 0);
    EXPECT_NE(result, ZIL_E_INVALID_ARG);  // the address and protocol were fine
    char a[64], m[64], e[64], o[64];
    EXPECT_EQ(ZilGetDeviceNext(handle, a, m, e, o), 0);
    ZilUnInit(handle);
    session->set_level(saved);

    int steps = 0;
    for (const std::string& line : capture.lines()) {
        if (line.find("m_pFindDeviceSnmp->send_broad_cast()") != std::string::npos) ++steps;
        EXPECT_EQ(line.find("m_pFindDeviceSnmp->init()"), std::string::npos) << line;
    }
    EXPECT_EQ(steps, 1);
}

}  // namespace
