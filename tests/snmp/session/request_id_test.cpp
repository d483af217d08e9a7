/*
 * Checks that next_request_id() counts up by one from zero and gives no number twice, even to
 * callers on several threads. The counter is shared by the whole process, so only the two values
 * taken at load time can be compared with fixed numbers; later checks are relative.
 */
#include "snmp/session/request_id.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Taken while the test binary loads, before any request can have run.
const std::uint32_t g_first_id = next_request_id();
// Variables of one file are initialised in the order they are defined, so this call always follows
// the one above.
const std::uint32_t g_second_id = next_request_id();

TEST(RequestId, StartsAtZeroAndCountsUp) {
    EXPECT_EQ(g_first_id, 0u);
    EXPECT_EQ(g_second_id, 1u);
    const std::uint32_t a = next_request_id();
    EXPECT_EQ(next_request_id(), a + 1);
}

TEST(RequestId, ConcurrentCallersNeverShareAnId) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 5000;
    std::vector<std::vector<std::uint32_t>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&seen, t] {
            // Each thread appends only to its own inner vector, and the outer one is sized
            // beforehand, so no lock is needed.
            for (int i = 0; i < kPerThread; ++i) seen[t].push_back(next_request_id());
        });
    for (auto& thread : threads) thread.join();
    std::vector<std::uint32_t> all;
    for (const auto& ids : seen) all.insert(all.end(), ids.begin(), ids.end());
    std::sort(all.begin(), all.end());
    // Sorting puts equal ids side by side, so one pass finds a duplicate even between threads.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kPerThread));
}

}  // namespace
