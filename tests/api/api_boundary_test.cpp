// Exception boundary and memory exhaustion: no exception crosses an exported
// function, ZilInit that runs out of memory leaves nothing behind.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>

#include "api/zil_guard.h"
#include "zil.h"

namespace {
// Counts down the nothrow allocations still allowed; negative = unlimited.
std::atomic<int> g_nothrow_budget{-1};
}  // namespace

// The library allocates with new (std::nothrow) only: make those fail on
// demand. Memory still comes from the ordinary operator new, so every checker
// sees matching allocation and release.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    int budget = g_nothrow_budget.load();
    while (budget > 0 && !g_nothrow_budget.compare_exchange_weak(budget, budget - 1)) {
    }
    if (budget == 0) return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

TEST(ZilGuard, ExceptionsBecomeStatusCodes) {
    EXPECT_EQ(zil_guard_status([]() -> int32_t { throw std::bad_alloc(); }), ZIL_E_NO_MEMORY);
    EXPECT_EQ(zil_guard_status([]() -> int32_t { throw std::runtime_error("x"); }), -1);
    EXPECT_EQ(zil_guard_status([]() -> int32_t { throw 42; }), -1);
    EXPECT_EQ(zil_guard_status([]() -> int32_t { return -203; }), -203);
    EXPECT_EQ(zil_guard_value<int16_t>(0, []() -> int16_t { throw std::logic_error("x"); }), 0);
    EXPECT_EQ(zil_guard_value<int16_t>(0, []() -> int16_t { return 1; }), 1);
    bool ran = false;
    zil_guard_void([&] {
        ran = true;
        throw std::bad_alloc();
    });
    EXPECT_TRUE(ran);
}

TEST(ZilInitMemory, EveryFailedAllocationAnswersMinus3AndNoHandle) {
    // Some checkers (valgrind) replace the allocator themselves.
    g_nothrow_budget = 0;
    int* volatile probe = new (std::nothrow) int(1);
    g_nothrow_budget = -1;
    if (probe != nullptr) {
        delete probe;
        GTEST_SKIP() << "allocation failures cannot be injected under this allocator";
    }

    // Fail the first, second, ... allocation of ZilInit until one succeeds.
    int failed_runs = 0;
    for (int budget = 0; budget < 16; ++budget) {
        CZilHandle* handle = reinterpret_cast<CZilHandle*>(0x1);
        g_nothrow_budget = budget;
        int32_t status = ZilInit(&handle);
        g_nothrow_budget = -1;
        if (status == ZIL_OK) {
            EXPECT_NE(handle, reinterpret_cast<CZilHandle*>(0x1));
            // The handle is complete: discovery and commands work.
            EXPECT_EQ(ZilCommandString(handle, "CmdSetCommunityFind", "x"), ZIL_OK);
            EXPECT_EQ(ZilFindAddFilter(handle, "1.3"), ZIL_OK);
            ZilUnInit(handle);
            break;
        }
        ++failed_runs;
        EXPECT_EQ(status, ZIL_E_NO_MEMORY) << budget;
        EXPECT_EQ(handle, reinterpret_cast<CZilHandle*>(0x1)) << budget;  // not written
    }
    // Handle, discovery object and plug-in: three allocations can fail.
    EXPECT_GE(failed_runs, 3);
}

}  // namespace
