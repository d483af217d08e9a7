/*
 * Exercises loading, startup and cleanup of the socket API with a resolver and library names that
 * tests can replace. Results are read back through return codes, the platform's startup count and
 * captured log lines. Loader state, resolver and supported versions outlive a test, so the fixture
 * restores them before and after each one. The last test covers the plain library load and free
 * functions without the fixture.
 */
#include "net/socket_api.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "net/socket_api_testing.h"
#include "net/socket_log_capture.h"

namespace {

namespace T = NLucSocketAPI::testing;

// The name a resolver pretends is missing, and the error it reports.
const char* g_missing = nullptr;
int g_missing_error = NLucPlatform::kErrorProcNotFound;
// Lookups of "socket", one per pass over the entry points, so the total tells how often the API
// was loaded. Atomic because eight threads may race to load.
std::atomic<int> g_socket_lookups{0};

void* resolve_without(void* module, const char* name, int* error) {
    if (std::strcmp(name, "socket") == 0) ++g_socket_lookups;
    // Names other than g_missing get the real lookup, so a load meets a single gap; with g_missing
    // null the resolver merely counts.
    if (g_missing != nullptr && std::strcmp(name, g_missing) == 0) {
        *error = g_missing_error;
        return nullptr;
    }
    return T::default_resolve(module, name, error);
}

class SocketApiTest : public ::testing::Test {
protected:
    void SetUp() override { restore(); }
    void TearDown() override { restore(); }
    static void restore() {
        T::set_resolver(nullptr);
        T::set_library_names(nullptr, nullptr);
        T::reset();
        NLucPlatform::set_supported_versions(NLucPlatform::kVersion11, NLucPlatform::kVersion22);
        g_missing = nullptr;
        g_missing_error = NLucPlatform::kErrorProcNotFound;
        g_socket_lookups = 0;
    }
};

TEST_F(SocketApiTest, LoadsOnceWithTheNameFunctions) {
    EXPECT_FALSE(T::loaded());
    EXPECT_EQ(NLucSocketAPI::load(), 0);
    EXPECT_TRUE(T::loaded());
    EXPECT_TRUE(NLucSocketAPI::has_ipv6_api());
    EXPECT_NE(NLucSocketAPI::p_sendto, nullptr);
    EXPECT_NE(NLucSocketAPI::p_getaddrinfo, nullptr);
}

TEST_F(SocketApiTest, MissingRequiredEntryPointFailsAndIsRetried) {
    SocketLogCapture log;
    T::set_resolver(resolve_without);
    g_missing = "ntohl";
    EXPECT_EQ(NLucSocketAPI::load(), -1);
    EXPECT_FALSE(T::loaded());
    EXPECT_FALSE(NLucSocketAPI::has_ipv6_api());
    EXPECT_EQ(NLucSocketAPI::startup_1_1(), -1);
    // load, has_ipv6_api and startup_1_1 each try the load again and log one line, which makes 3.
    // A failed load is not remembered, so the load below succeeds without a reset. 127 is
    // kErrorProcNotFound, the default of g_missing_error.
    EXPECT_EQ(log.count("[NLucSocketAPI::set_api] fail GetProcAddress \"ntohl\": GetLastError()=127"), 3);
    g_missing = nullptr;
    EXPECT_EQ(NLucSocketAPI::load(), 0);
    EXPECT_TRUE(T::loaded());
}

TEST_F(SocketApiTest, MissingNameFunctionsTurnIpv6Off) {
    for (const char* name : {"getaddrinfo", "getnameinfo", "freeaddrinfo"}) {
        SCOPED_TRACE(name);
        // A successful load is kept, so without the reset the second and third names would not be
        // looked up.
        T::reset();
        SocketLogCapture log;
        T::set_resolver(resolve_without);
        g_missing = name;
        EXPECT_EQ(NLucSocketAPI::load(), 0);
        EXPECT_FALSE(NLucSocketAPI::has_ipv6_api());
        EXPECT_EQ(log.count("fail GetProcAddress"), 0);
    }
    // Any other lookup error is a failure.
    T::reset();
    SocketLogCapture log;
    // The resolver set in the loop is still in place. With error 127 this load would return 0 and
    // turn IPv6 off; with 5 it returns -1.
    g_missing = "getnameinfo";
    g_missing_error = 5;
    EXPECT_EQ(NLucSocketAPI::load(), -1);
    EXPECT_FALSE(T::loaded());
    EXPECT_EQ(log.count("fail GetProcAddress \"getnameinfo\": GetLastError()=5"), 1);
}

TEST_F(SocketApiTest, NoLibraryAnswersMinusTen) {
    T::set_library_names("", "");
    // -10 means that no library was opened, unlike -1 for a missing entry point or a rejected
    // version.
    EXPECT_EQ(NLucSocketAPI::load(), -10);
    EXPECT_FALSE(NLucSocketAPI::has_ipv6_api());
    EXPECT_EQ(NLucSocketAPI::startup_1_1(), -10);
    EXPECT_EQ(NLucSocketAPI::startup_2_2(), -10);
    int before = NLucPlatform::startup_count();
    NLucSocketAPI::cleanup();  // nothing loaded: nothing happens
    EXPECT_EQ(NLucPlatform::startup_count(), before);

    // The second library is tried when the first is absent.
    T::set_library_names("libzil-no-such-library.so.0", NLucPlatform::kSocketLibrary);
    EXPECT_EQ(NLucSocketAPI::load(), 0);
}

TEST_F(SocketApiTest, StartupsAreCountedAndBalanced) {
    int before = NLucPlatform::startup_count();
    ASSERT_EQ(NLucSocketAPI::startup_1_1(), 0);
    ASSERT_EQ(NLucSocketAPI::startup_2_2(), 0);
    ASSERT_EQ(NLucSocketAPI::startup_2_2(), 0);
    // Both versions share one count: one 1.1 startup and two 2.2 startups add 3, so three cleanups
    // balance them.
    EXPECT_EQ(NLucPlatform::startup_count(), before + 3);
    for (int i = 0; i < 3; ++i) NLucSocketAPI::cleanup();
    EXPECT_EQ(NLucPlatform::startup_count(), before);
}

TEST_F(SocketApiTest, RejectedVersionFailsWithOneLine) {
    SocketLogCapture log;
    // With 0x0303 as both limits neither 2.2 nor 1.1 is accepted, so the load works and the
    // startup itself fails.
    NLucPlatform::set_supported_versions(0x0303, 0x0303);
    int before = NLucPlatform::startup_count();
    EXPECT_EQ(NLucSocketAPI::startup_2_2(), -1);
    EXPECT_EQ(NLucSocketAPI::startup_1_1(), -1);
    EXPECT_EQ(NLucPlatform::startup_count(), before);
    EXPECT_TRUE(T::loaded());  // the module stays loaded
    NLucSocketAPI::cleanup();   // still safe
    EXPECT_EQ(NLucPlatform::startup_count(), before);
    EXPECT_EQ(log.count("fail WSAStartup(2.2). WSAGetLastError()=10092"), 1);
    EXPECT_EQ(log.count("fail WSAStartup(1.1). WSAGetLastError()=10092"), 1);
}

TEST_F(SocketApiTest, ConcurrentFirstUseLoadsOnce) {
    T::set_resolver(resolve_without);
    std::atomic<bool> go{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            while (!go.load()) std::this_thread::yield();
            if (NLucSocketAPI::startup_2_2() != 0) ++failures;
            NLucSocketAPI::cleanup();
        });
    }
    // Releases the waiting threads together, so that their first calls can overlap.
    go = true;
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(g_socket_lookups.load(), 1);
}

TEST(LibraryLoading, ModesAndNullNames) {
    EXPECT_EQ(luc_load_library(nullptr, 0), nullptr);
    EXPECT_EQ(luc_load_library("libzil-no-such-library.so.0", 0), nullptr);
    for (std::int32_t mode : {0, 1, 2, 7}) {
        void* module = luc_load_library(NLucPlatform::kSocketLibrary, mode);
        ASSERT_NE(module, nullptr) << mode;
        // Mode 3 must leave the module loaded, since the next call frees the same handle and
        // expects 1.
        EXPECT_EQ(luc_free_library(module, 3), 0);  // other modes free nothing
        EXPECT_EQ(luc_free_library(module, 0), 1);
    }
}

}  // namespace
