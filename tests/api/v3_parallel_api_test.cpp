// Two handles on two threads over SNMPv3: the thread whose printer is
// silent waits out its time-out while the other thread opens the simulated
// printer (user "shaaes", SHA + AES, on 127.0.0.2:161 inside a namespace of
// this test) and reads it. A test of blocking, not of speed.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "support/printer_api_test.h"
#include "support/snmpsim_agent.h"
#include "support/snmpv3_users.h"
#include "support/sockets.h"
#include "zil.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kSilentPrinter[] = "127.0.0.1";  // the printer is on 127.0.0.2
constexpr std::int32_t kUdp = 1;
constexpr std::int32_t kV3 = 2;

const zil_test::V3User& sim_user() { return zil_test::v3_test_user("shaaes"); }

class V3ParallelApiTest : public zil_test::PrinterApiTest<V3ParallelApiTest> {
public:
    static const char* namespace_suffix() { return "v3par"; }
    static void adjust_printer(zil_test::SnmpsimAgent::Options& options) {
        options.extra_args = zil_test::snmpsim_v3_args(sim_user());
    }
};

TEST_F(V3ParallelApiTest, AHandleWaitingOnASilentPrinterDoesNotHoldUpAnother) {
    // A port that takes the datagrams and never answers (no port-unreachable
    // error either, which some platforms report to the receive).
    const int silent = zil_test::open_udp_socket(AF_INET);
    ASSERT_GE(silent, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(161);
    ASSERT_EQ(::inet_pton(AF_INET, kSilentPrinter, &address.sin_addr), 1);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const ZilUsmParameters usm = zil_test::usm_of(sim_user(), "public");
    std::int32_t silent_result = 0;
    Clock::time_point silent_done;
    // Threads start in the namespace of the thread that makes them.
    std::thread waiting([&] {
        CZilHandle* handle = nullptr;
        if (ZilInit(&handle) != 0) return;
        silent_result = ZilInitDeviceEx(handle, kSilentPrinter, kUdp, kV3, &usm, 5000, 0);
        silent_done = Clock::now();
        ZilUnInit(handle);
    });

    std::int32_t opened = ZilInitDeviceEx(handle_, zil_test::PrinterNamespace::kAddress, kUdp, kV3, &usm, 2000, 1);
    int read = 0;
    for (int i = 0; i < 10 && opened == 0; ++i) {
        ZilPrinterInfo info{};
        if (ZilGetPrinterInfo(handle_, &info) == 0) ++read;
    }
    const Clock::time_point fast_done = Clock::now();
    waiting.join();
    zil_test::close_socket(silent);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(read, 10);
    EXPECT_EQ(silent_result, ZIL_E_TIMEOUT);
    EXPECT_LT(fast_done, silent_done);
}

}  // namespace
