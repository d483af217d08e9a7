// Runs the current test again in a child process inside a network namespace
// of its own (unshare -n), so it may change interfaces and routes freely; the
// namespace ends with the child. In the parent the macro waits (bounded) for
// the child, checks that its one test passed, and returns. The test skips only
// when this machine cannot make a namespace; anything else that keeps the
// child from passing (a skip included) fails it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zil_netns {

struct Outcome {
    enum Kind { kChild, kPassed, kFailed, kSkipped } kind;
    std::string output;
};

// The identity of this process's network namespace.
inline std::string namespace_id() {
    char link[128];
    ssize_t n = readlink("/proc/self/ns/net", link, sizeof(link) - 1);
    if (n <= 0) return {};
    link[n] = '\0';
    return link;
}

inline Outcome rerun() {
    if (const char* parent = std::getenv("ZIL_NETNS_CHILD")) {
        // Only a child that really runs in a namespace of its own may change interfaces.
        std::string here = namespace_id();
        if (!here.empty() && here != parent) return {Outcome::kChild, {}};
        return {Outcome::kFailed, "ZIL_NETNS_CHILD is set, but this is not a fresh namespace"};
    }
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) return {Outcome::kFailed, "cannot find the test binary"};
    self[n] = '\0';
    if (std::system("timeout 10 unshare -n true >/dev/null 2>&1") != 0) {
        return {Outcome::kSkipped, "network namespaces cannot be made here (unshare -n failed)"};
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string command = std::string("ZIL_NETNS_CHILD='") + namespace_id() + "' timeout 60 unshare -n '" + self +
                          "' --gtest_filter='" + info->test_suite_name() + "." + info->name() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {Outcome::kFailed, "popen failed"};
    std::string output;
    char chunk[512];
    while (std::fgets(chunk, sizeof(chunk), pipe) != nullptr) output += chunk;
    int status = pclose(pipe);
    bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0 && output.find("[  PASSED  ] 1 test") != std::string::npos;
    return {passed ? Outcome::kPassed : Outcome::kFailed, output};
}

// Runs a shell command inside the child's namespace, bounded.
inline bool sh(const std::string& command) {
    return std::system(("timeout 10 sh -c '" + command + "' >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace zil_netns

#define ZIL_RUN_IN_FRESH_NETNS()                                              \
    do {                                                                      \
        ::zil_netns::Outcome outcome_ = ::zil_netns::rerun();                 \
        if (outcome_.kind == ::zil_netns::Outcome::kChild) break;             \
        if (outcome_.kind == ::zil_netns::Outcome::kSkipped)                  \
            GTEST_SKIP() << outcome_.output;                                  \
        EXPECT_EQ(outcome_.kind, ::zil_netns::Outcome::kPassed) << outcome_.output; \
        return;                                                               \
    } while (0)
