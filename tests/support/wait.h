#pragma once
// A bounded poll for the tests that wait on a process or a server.

#include <functional>

namespace zil_test {

// Checks `done` every `step_ms` until it holds or `limit_ms` passed, then
// once more; its last answer.
bool wait_for(const std::function<bool()>& done, int limit_ms, int step_ms = 100);

}  // namespace zil_test
