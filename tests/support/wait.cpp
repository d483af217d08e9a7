/*
 * Polls a condition, sleeping between checks, until it holds or the limit is used up.
 */
#include "support/wait.h"

#include <chrono>
#include <thread>

namespace zil_test {

bool wait_for(const std::function<bool()>& done, int limit_ms, int step_ms) {
    // Counts sleeps only, not time inside done(): limit 250, step 100 checks at 0, 100, 200, then
    // 300.
    for (int waited = 0; waited < limit_ms; waited += step_ms) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(step_ms));
    }
    return done();
}

}  // namespace zil_test
