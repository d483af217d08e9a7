// The part of ChildProcess that is the same on Linux and under wine: it
// stands on running() and stop(), which each platform's file defines.
#include <chrono>
#include <thread>

#include "support/child_process.h"

namespace zil_test {

ChildProcess::~ChildProcess() { stop(); }

bool ChildProcess::wait_exit(int timeout_ms, int* wait_status) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (running()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (wait_status) *wait_status = status_;
    return true;
}

}  // namespace zil_test
