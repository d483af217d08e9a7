// Run-time loaded IP helper: adapter lists for the transport check. A missing
// entry point is not fatal: it is logged, its pointer stays null, and every
// user checks the pointer before calling.
#pragma once

#include <cstdint>

namespace luc {
// Answers of the adapter-list calls.
enum : std::uint32_t {
    kAdapterSuccess = 0,
    kAdapterBufferOverflow = 111,  // the size needed was written back
    kAdapterNoData = 232,          // no adapters
    kAdapterInvalidParameter = 87,
};
// Adapter types.
enum : std::uint32_t {
    kAdapterTypeOther = 1,
    kAdapterTypeEthernet = 6,
    kAdapterTypeLoopback = 24,
    kAdapterTypeTunnel = 131,
};
}  // namespace luc

// One adapter of the IPv4 list; records are chained inside the caller's buffer.
struct LucAdapterInfo {
    LucAdapterInfo* next;
    std::uint32_t type;
    std::uint32_t index;
    char name[260];
    char first_ip_address[16];  // dotted text, "0.0.0.0" when the adapter has none
};

// One adapter of the per-family address list.
struct LucAdapterAddresses {
    LucAdapterAddresses* next;
    std::uint32_t type;
    std::uint32_t index;
    char name[260];
    std::int32_t has_first_unicast;
    std::uint8_t first_unicast[16];  // network order; IPv4 uses the first 4 bytes
};

namespace NLucIpHelpAPI {

// Flags of get_adapters_addresses.
inline constexpr std::uint32_t kSkipUnicast = 0x1;
inline constexpr std::uint32_t kSkipAnycast = 0x2;
inline constexpr std::uint32_t kSkipMulticast = 0x4;
inline constexpr std::uint32_t kSkipDnsServer = 0x8;
inline constexpr std::uint32_t kIncludePrefix = 0x10;

// Two-call protocol: with no buffer or a buffer smaller than *size needs, the
// size is written back and kAdapterBufferOverflow answered; kAdapterNoData
// when there is no adapter; kAdapterSuccess with the list filled.
using GetAdaptersInfoFn = std::uint32_t (*)(LucAdapterInfo* buffer, std::uint32_t* size);
// family: the platform's socket family number (IPv4 or IPv6).
using GetAdaptersAddressesFn = std::uint32_t (*)(std::uint32_t family, std::uint32_t flags,
                                                 LucAdapterAddresses* buffer, std::uint32_t* size);
// Index of the interface the system would use to reach the address text.
using GetBestInterfaceExFn = std::uint32_t (*)(const char* address, std::uint32_t* index);

extern GetBestInterfaceExFn GetBestInterfaceEx;
extern GetAdaptersInfoFn GetAdaptersInfo;
extern GetAdaptersAddressesFn GetAdaptersAddresses;

// 0, or -10 when the IP helper library cannot be loaded (retried next call).
std::int32_t load();
// Resolves the entry points; always 0, a missing one is logged and left null.
std::int32_t set_api(void* module);

}  // namespace NLucIpHelpAPI

// Platform implementations of the entry points, usable once the platform
// functions they stand on are resolved (see NLucIpHelpAPI::set_api).
namespace NLucPlatform {
std::uint32_t get_adapters_info(LucAdapterInfo* buffer, std::uint32_t* size);
std::uint32_t get_adapters_addresses(std::uint32_t family, std::uint32_t flags, LucAdapterAddresses* buffer,
                                     std::uint32_t* size);
std::uint32_t get_best_interface(const char* address, std::uint32_t* index);
// The platform symbols each entry point stands on, in the order of the entry
// points (GetBestInterfaceEx, GetAdaptersInfo, GetAdaptersAddresses); an entry
// point is available only when all of its symbols resolve.
struct IpHelperRequirement {
    const char* names[3];  // null-padded
};
extern const IpHelperRequirement kIpHelperRequirements[3];
// Where set_api keeps a resolved symbol of those lists.
void** ip_helper_symbol_slot(const char* name);
// Forgets every resolved symbol.
void clear_ip_helper_symbols();
}  // namespace NLucPlatform
