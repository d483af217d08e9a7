/*
 * Checks which transports luc_transport_available reports, first from invented adapter lists and
 * then from real interfaces. The fixture swaps two NLucIpHelpAPI function pointers for fakes that
 * serve g_adapters; each case sets the globals, and the fakes answer a size query and then a
 * request for the records. IPv4 may fall back to a socket when the list gives no answer, IPv6 may
 * not. The last test uses a network namespace and no fakes.
 */
#include "net/transport_available.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "net/fresh_netns.h"
#include "net/ip_help_api.h"
#include "net/ip_help_api_testing.h"
#include "net/platform.h"

namespace {

struct FakeAdapter {
    std::uint32_t type;
    const char* ipv4;         // first IPv4 text
    bool has_unicast;         // IPv6 list: has a first unicast address
    std::uint8_t unicast[16];
};

// What the fake adapter lists answer.
std::vector<FakeAdapter> g_adapters;
std::uint32_t g_first_answer = luc::kAdapterBufferOverflow;  // answer of the size query
bool g_zero_size = false;

// Plays the two-call protocol of the Windows adapter functions: a null buffer gets the needed size
// and g_first_answer, a real buffer gets success or overflow by its size. Two adapters need 2 *
// sizeof(Record) bytes. g_first_answer affects the size query alone.
template <typename Record>
std::uint32_t size_query(Record* buffer, std::uint32_t* size) {
    std::uint32_t needed = g_zero_size ? 0 : static_cast<std::uint32_t>(g_adapters.size() * sizeof(Record));
    if (buffer == nullptr) {
        *size = needed;
        return g_first_answer;
    }
    if (*size < needed) return luc::kAdapterBufferOverflow;
    return luc::kAdapterSuccess;
}

std::uint32_t fake_info(LucAdapterInfo* buffer, std::uint32_t* size) {
    std::uint32_t answer = size_query(buffer, size);
    // The null check is needed because g_first_answer may be any code, success included, and a
    // size query has no buffer to fill.
    if (buffer == nullptr || answer != luc::kAdapterSuccess) return answer;
    for (std::size_t i = 0; i < g_adapters.size(); ++i) {
        std::memset(&buffer[i], 0, sizeof(buffer[i]));
        // Links point into the caller's own buffer, and the last record ends the chain with null.
        buffer[i].next = i + 1 < g_adapters.size() ? &buffer[i + 1] : nullptr;
        buffer[i].type = g_adapters[i].type;
        std::strcpy(buffer[i].first_ip_address, g_adapters[i].ipv4);
    }
    return luc::kAdapterSuccess;
}

std::uint32_t fake_addresses(std::uint32_t family, std::uint32_t flags, LucAdapterAddresses* buffer,
                             std::uint32_t* size) {
    // These checks run inside the call under test, so a wrong family or flags value fails the test
    // that made the call.
    EXPECT_EQ(family, static_cast<std::uint32_t>(NLucPlatform::kFamilyInet6));
    EXPECT_EQ(flags, 30u);
    std::uint32_t answer = size_query(buffer, size);
    if (buffer == nullptr || answer != luc::kAdapterSuccess) return answer;
    for (std::size_t i = 0; i < g_adapters.size(); ++i) {
        std::memset(&buffer[i], 0, sizeof(buffer[i]));
        buffer[i].next = i + 1 < g_adapters.size() ? &buffer[i + 1] : nullptr;
        buffer[i].type = g_adapters[i].type;
        // Flag and bytes are set independently, so a case can present an address that exists but
        // is all zero.
        buffer[i].has_first_unicast = g_adapters[i].has_unicast;
        std::memcpy(buffer[i].first_unicast, g_adapters[i].unicast, 16);
    }
    return luc::kAdapterSuccess;
}

constexpr std::uint32_t kLoop = luc::kAdapterTypeLoopback;
constexpr std::uint32_t kEth = luc::kAdapterTypeEthernet;
constexpr std::uint32_t kTunnel = luc::kAdapterTypeTunnel;

class TransportAvailableTest : public ::testing::Test {
protected:
    void SetUp() override {
        NLucIpHelpAPI::testing::reset();
        ASSERT_EQ(NLucIpHelpAPI::load(), 0);
        // The fakes go in after load, so they stand whatever load stored in the pointers.
        NLucIpHelpAPI::GetAdaptersInfo = fake_info;
        NLucIpHelpAPI::GetAdaptersAddresses = fake_addresses;
        g_adapters.clear();
        g_first_answer = luc::kAdapterBufferOverflow;
        g_zero_size = false;
    }
    // Removes the fakes; the namespace test has no fixture and needs the real functions.
    void TearDown() override { NLucIpHelpAPI::testing::reset(); }
};

struct Case {
    const char* what;
    std::vector<FakeAdapter> adapters;
    std::uint32_t first_answer;
    bool zero_size;
    std::int32_t status;
    bool available;
};

// Each case's adapter list served by the fakes, then the answer for `protocol`.
template <std::size_t N>
void check_cases(std::int32_t protocol, const Case (&cases)[N]) {
    for (const auto& c : cases) {
        g_adapters = c.adapters;
        g_first_answer = c.first_answer;
        g_zero_size = c.zero_size;
        // Starts from the opposite of the expected answer, so a call that leaves the output alone
        // fails. The size-zero case starts at true and must come back false even though its status
        // is -3.
        bool available = !c.available;
        EXPECT_EQ(luc_transport_available(protocol, &available), c.status) << c.what;
        EXPECT_EQ(available, c.available) << c.what;
    }
}

// NoData is a definite no and gives false, while InvalidParameter is no answer and leads to the
// socket, giving true. A needed size of 0 is an error, -3, even with a usable adapter in
// g_adapters.
TEST_F(TransportAvailableTest, Ipv4FromTheAdapterList) {
    // Answers that the list cannot give go to the socket fallback, which
    // succeeds on any machine that runs these tests (127.0.0.1 exists).
    const Case cases[] = {
        {"no adapters", {}, luc::kAdapterNoData, false, 0, false},
        {"loopback only", {{kLoop, "127.0.0.1", false, {}}}, luc::kAdapterBufferOverflow, false, 0, false},
        {"no address", {{kEth, "0.0.0.0", false, {}}}, luc::kAdapterBufferOverflow, false, 0, false},
        {"ethernet", {{kLoop, "127.0.0.1", false, {}}, {kEth, "10.0.0.1", false, {}}},
         luc::kAdapterBufferOverflow, false, 0, true},
        {"other answer: fallback", {}, luc::kAdapterInvalidParameter, false, 0, true},
        {"size zero", {{kEth, "10.0.0.1", false, {}}}, luc::kAdapterBufferOverflow, true, -3, false},
    };
    check_cases(ILucNetworkAddress::PROTOCOL_UDP, cases);
    // The size-zero setting of the last case is still in force and would give -3, so status 0
    // shows that the fake was not asked.
    NLucIpHelpAPI::GetAdaptersInfo = nullptr;
    bool available = false;
    EXPECT_EQ(luc_transport_available(ILucNetworkAddress::PROTOCOL_UDP, &available), 0);
    EXPECT_TRUE(available) << "missing entry point: socket fallback";
}

TEST_F(TransportAvailableTest, Ipv6FromTheAdapterListOnly) {
    const std::uint8_t link_local[16] = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    FakeAdapter eth{kEth, "0.0.0.0", true, {}};
    std::memcpy(eth.unicast, link_local, 16);
    // Tunnel and loopback differ from eth in type alone, so the type must be what rules them out.
    // The shared address, fe80::1, is link-local and still counts on ethernet.
    FakeAdapter tunnel = eth;
    tunnel.type = kTunnel;
    FakeAdapter loop = eth;
    loop.type = kLoop;
    FakeAdapter zero{kEth, "0.0.0.0", true, {}};
    FakeAdapter none{kEth, "0.0.0.0", false, {}};
    const Case cases[] = {
        {"loopback and tunnel only", {loop, tunnel}, luc::kAdapterBufferOverflow, false, 0, false},
        {"ethernet", {loop, tunnel, eth}, luc::kAdapterBufferOverflow, false, 0, true},
        {"all-zero address", {zero}, luc::kAdapterBufferOverflow, false, 0, false},
        {"no unicast address", {none}, luc::kAdapterBufferOverflow, false, 0, false},
        {"no data: no fallback", {eth}, luc::kAdapterNoData, false, 0, false},
        {"size zero", {eth}, luc::kAdapterBufferOverflow, true, -3, false},
    };
    check_cases(ILucNetworkAddress::PROTOCOL_UDP6, cases);
    g_adapters = {eth};
    g_first_answer = luc::kAdapterBufferOverflow;
    NLucIpHelpAPI::GetAdaptersAddresses = nullptr;
    bool available = true;
    EXPECT_EQ(luc_transport_available(ILucNetworkAddress::PROTOCOL_UDP6, &available), 0);
    EXPECT_FALSE(available) << "missing entry point: no fallback for IPv6";
}

TEST_F(TransportAvailableTest, OtherProtocolsAndArguments) {
    // A protocol that is not available is no error: the status is 0 and the output false. A null
    // output pointer, below, gives -2.
    for (std::int32_t protocol : {0, 2, 3, 5, -1}) {
        bool available = true;
        EXPECT_EQ(luc_transport_available(protocol, &available), 0) << protocol;
        EXPECT_FALSE(available) << protocol;  // this kernel has no IPX
    }
    EXPECT_EQ(luc_transport_available(ILucNetworkAddress::PROTOCOL_UDP, nullptr), -2);
}

// The real adapter lists in a namespace of our own: loopback alone serves
// neither transport; an interface with addresses serves both.
TEST(TransportAvailableNetns, RealAdapters) {
    ZIL_RUN_IN_FRESH_NETNS();
    // Loopback starts out down in a new network namespace.
    ASSERT_TRUE(zil_netns::sh("ip link set lo up"));
    bool available = true;
    EXPECT_EQ(luc_transport_available(ILucNetworkAddress::PROTOCOL_UDP, &available), 0);
    EXPECT_FALSE(available);
    EXPECT_EQ(luc_transport_available(ILucNetworkAddress::PROTOCOL_UDP6, &available), 0);
    EXPECT_FALSE(available);

    ASSERT_TRUE(zil_netns::sh("ip link add zv0 type veth peer name zv1 && ip link set zv0 up && ip link set zv1 up"));
    // nodad skips duplicate address detection, during which the address would be tentative.
    ASSERT_TRUE(zil_netns::sh("ip -6 addr add fd01::1/64 dev zv0 nodad"));
    EXPECT_EQ(luc_transport_available(ILucNetworkAddress::PROTOCOL_UDP6, &available), 0);
    EXPECT_TRUE(available);
    EXPECT_EQ(luc_transport_available(ILucNetworkAddress::PROTOCOL_UDP, &available), 0);
    EXPECT_FALSE(available) << "no IPv4 address on the new interface yet";
    ASSERT_TRUE(zil_netns::sh("ip addr add 10.202.0.1/24 dev zv0"));
    EXPECT_EQ(luc_transport_available(ILucNetworkAddress::PROTOCOL_UDP, &available), 0);
    EXPECT_TRUE(available);
}

}  // namespace
