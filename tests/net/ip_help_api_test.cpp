/*
 * Checks the loading of the adapter functions and the answers they give on a Linux machine. The
 * first test loads them normally and looks up the loopback interface; the others replace the
 * resolver or the library name to make parts of the load fail. Those overrides and the function
 * pointers are shared by the process, so the fixture restores them around each test.
 */
#include "net/ip_help_api.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "net/ip_help_api_testing.h"
#include "net/platform.h"
#include "net/socket_api_testing.h"
#include "net/socket_log_capture.h"

namespace {

namespace T = NLucIpHelpAPI::testing;

// Fails for getifaddrs alone and passes other names to the default resolver, so exactly one
// platform function is missing.
void* resolve_without_getifaddrs(void* module, const char* name, int* error) {
    if (std::strcmp(name, "getifaddrs") == 0) {
        *error = NLucPlatform::kErrorProcNotFound;
        return nullptr;
    }
    return NLucSocketAPI::testing::default_resolve(module, name, error);
}

class IpHelpApiTest : public ::testing::Test {
protected:
    void SetUp() override { restore(); }
    void TearDown() override { restore(); }
    // Runs before and after each test, so neither an override nor a loaded state carries over from
    // one to the next.
    static void restore() {
        T::set_resolver(nullptr);
        T::set_library_name(nullptr);
        T::reset();
    }
};

TEST_F(IpHelpApiTest, ListsAdaptersInTwoCalls) {
    ASSERT_EQ(NLucIpHelpAPI::load(), 0);
    ASSERT_NE(NLucIpHelpAPI::GetAdaptersInfo, nullptr);
    ASSERT_NE(NLucIpHelpAPI::GetAdaptersAddresses, nullptr);
    ASSERT_NE(NLucIpHelpAPI::GetBestInterfaceEx, nullptr);

    std::uint32_t size = 0;
    // The first call passes no buffer and fails on purpose, leaving the number of bytes needed in
    // size.
    ASSERT_EQ(NLucIpHelpAPI::GetAdaptersInfo(nullptr, &size), luc::kAdapterBufferOverflow);
    ASSERT_GE(size, sizeof(LucAdapterInfo));
    // One byte short still asks for more.
    std::uint32_t short_size = size - 1;
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]);
    auto* list = reinterpret_cast<LucAdapterInfo*>(buffer.get());
    EXPECT_EQ(NLucIpHelpAPI::GetAdaptersInfo(list, &short_size), luc::kAdapterBufferOverflow);
    ASSERT_EQ(NLucIpHelpAPI::GetAdaptersInfo(list, &size), luc::kAdapterSuccess);
    bool saw_loopback = false;
    for (const LucAdapterInfo* adapter = list; adapter != nullptr; adapter = adapter->next) {
        if (std::string(adapter->name) == "lo") {
            saw_loopback = true;
            EXPECT_EQ(adapter->type, luc::kAdapterTypeLoopback);
            EXPECT_STREQ(adapter->first_ip_address, "127.0.0.1");
        }
    }
    EXPECT_TRUE(saw_loopback);

    // Set back to zero because size still holds the length of the first list, and the new query
    // must report its own.
    size = 0;
    ASSERT_EQ(NLucIpHelpAPI::GetAdaptersAddresses(AF_INET6, 0, nullptr, &size), luc::kAdapterBufferOverflow);
    std::unique_ptr<unsigned char[]> buffer6(new unsigned char[size]);
    auto* list6 = reinterpret_cast<LucAdapterAddresses*>(buffer6.get());
    ASSERT_EQ(NLucIpHelpAPI::GetAdaptersAddresses(AF_INET6, 0, list6, &size), luc::kAdapterSuccess);
    const std::uint8_t loopback6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (const LucAdapterAddresses* adapter = list6; adapter != nullptr; adapter = adapter->next) {
        // A loopback without an IPv6 address is accepted, so the test also passes where IPv6 is
        // turned off.
        if (std::string(adapter->name) == "lo" && adapter->has_first_unicast) {
            EXPECT_EQ(std::memcmp(adapter->first_unicast, loopback6, 16), 0);
        }
    }

    std::uint32_t index = 0;
    EXPECT_EQ(NLucIpHelpAPI::GetBestInterfaceEx("127.0.0.1", &index), luc::kAdapterSuccess);
    EXPECT_NE(index, 0u);
}

TEST_F(IpHelpApiTest, MissingPlatformFunctionLeavesNullPointers) {
    SocketLogCapture log;
    T::set_resolver(resolve_without_getifaddrs);
    // A zero from load() does not promise usable functions. With getifaddrs missing, all three
    // pointers are null, so a caller must test a pointer before calling through it.
    EXPECT_EQ(NLucIpHelpAPI::load(), 0);
    EXPECT_TRUE(T::loaded());
    EXPECT_EQ(NLucIpHelpAPI::GetAdaptersInfo, nullptr);
    EXPECT_EQ(NLucIpHelpAPI::GetAdaptersAddresses, nullptr);
    EXPECT_EQ(NLucIpHelpAPI::GetBestInterfaceEx, nullptr);
    for (const char* name : {"GetBestInterfaceEx", "GetAdaptersInfo", "GetAdaptersAddresses"}) {
        EXPECT_EQ(log.count(std::string("[NLucIpHelpAPI::set_api] fail GetProcAddress \"") + name + "\""), 1);
    }
}

TEST_F(IpHelpApiTest, MissingLibraryIsRetried) {
    T::set_library_name("");
    EXPECT_EQ(NLucIpHelpAPI::load(), -10);
    EXPECT_FALSE(T::loaded());
    T::set_library_name(nullptr);
    // No reset comes between the two loads: the failed one leaves the state unloaded, so the next
    // call tries again.
    EXPECT_EQ(NLucIpHelpAPI::load(), 0);
    EXPECT_TRUE(T::loaded());
}

}  // namespace
