// POSIX side of the IP helper: adapter lists built from getifaddrs.
#include <cstring>
#include <new>
#include <string_view>

#include <ifaddrs.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <net/if.h>
#include <unistd.h>

#include "net/ip_help_api.h"
#include "net/platform.h"

namespace NLucPlatform {

namespace {

// The platform symbols the entry points stand on, resolved by set_api.
struct IpHelperSymbols {
    // Held as void* so that ip_helper_symbol_slot can hand out one slot type; the users cast back
    // to the real signature before calling.
    void* getifaddrs;
    void* freeifaddrs;
    void* if_nametoindex;
} g_ip_helper_symbols = {};

constexpr int kArphrdIp6Gre = 823;  // not in every libc header

using GetIfAddrs = int (*)(ifaddrs**);
using FreeIfAddrs = void (*)(ifaddrs*);
using IfNameToIndex = unsigned (*)(const char*);

// One interface merged from its getifaddrs entries. The name and address pointers point into the
// system list, so an Adapter must not outlive the AdapterList that built it.
struct Adapter {
    const char* name;
    unsigned flags;
    int hardware_type;  // -1 when the interface reported none
    const sockaddr_in* first_ipv4;
    const sockaddr_in6* first_ipv6;
};

// The interfaces in the order the system lists them, one entry per name.
class AdapterList {
public:
    // Takes a snapshot of the system list and merges it by name. freeifaddrs is required up front
    // because the destructor needs it to give the list back. Callers must check failed() before
    // they use the entries.
    AdapterList() {
        auto get = reinterpret_cast<GetIfAddrs>(g_ip_helper_symbols.getifaddrs);
        if (get == nullptr || g_ip_helper_symbols.freeifaddrs == nullptr || get(&m_head) != 0) {
            m_head = nullptr;
            m_failed = true;
            return;
        }
        // getifaddrs gives one entry per address, so the entry count is an upper bound for the
        // number of names. add() can therefore append without a bounds check.
        for (ifaddrs* entry = m_head; entry != nullptr; entry = entry->ifa_next) ++m_capacity;
        m_adapters = new (std::nothrow) Adapter[m_capacity > 0 ? m_capacity : 1];
        if (m_adapters == nullptr) {
            // m_head stays set on this path, so the destructor still frees the system list.
            m_failed = true;
            return;
        }
        for (ifaddrs* entry = m_head; entry != nullptr; entry = entry->ifa_next) add(entry);
    }
    ~AdapterList() {
        delete[] m_adapters;
        if (m_head != nullptr) reinterpret_cast<FreeIfAddrs>(g_ip_helper_symbols.freeifaddrs)(m_head);
    }
    AdapterList(const AdapterList&) = delete;
    AdapterList& operator=(const AdapterList&) = delete;

    bool failed() const { return m_failed; }
    std::size_t count() const { return m_count; }
    // No range check: i must be below count().
    const Adapter& operator[](std::size_t i) const { return m_adapters[i]; }

private:
    // Folds one system entry into its adapter. For example, eth0 listed once each for AF_PACKET,
    // AF_INET and AF_INET6 ends as one Adapter with a hardware type and both addresses.
    void add(const ifaddrs* entry) {
        if (entry->ifa_name == nullptr) return;
        Adapter* adapter = nullptr;
        for (std::size_t i = 0; i < m_count; ++i) {
            if (std::strcmp(m_adapters[i].name, entry->ifa_name) == 0) adapter = &m_adapters[i];
        }
        if (adapter == nullptr) {
            adapter = &m_adapters[m_count++];
            *adapter = Adapter{entry->ifa_name, entry->ifa_flags, -1, nullptr, nullptr};
        }
        const sockaddr* address = entry->ifa_addr;
        // An interface without an address has been added by now, so it is still listed, with type
        // -1 and null addresses unless another entry fills them.
        if (address == nullptr) return;
        if (address->sa_family == AF_PACKET) {
            // The link-layer entry is the one that carries the ARP hardware type; without it the
            // type stays -1 and adapter_type falls to its default case.
            adapter->hardware_type = reinterpret_cast<const sockaddr_ll*>(address)->sll_hatype;
        } else if (address->sa_family == AF_INET && adapter->first_ipv4 == nullptr) {
            // The null test above keeps the first IPv4 address in system order; later ones of the
            // same interface are ignored.
            adapter->first_ipv4 = reinterpret_cast<const sockaddr_in*>(address);
        } else if (address->sa_family == AF_INET6 && adapter->first_ipv6 == nullptr) {
            adapter->first_ipv6 = reinterpret_cast<const sockaddr_in6*>(address);
        }
    }

    ifaddrs* m_head = nullptr;
    Adapter* m_adapters = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_count = 0;
    bool m_failed = false;
};

std::uint32_t adapter_type(const Adapter& adapter) {
    // The loopback flag is tested before the hardware type, so it decides whatever type the link
    // layer reported.
    if ((adapter.flags & IFF_LOOPBACK) != 0) return luc::kAdapterTypeLoopback;
    switch (adapter.hardware_type) {
    case ARPHRD_ETHER:
        return luc::kAdapterTypeEthernet;
    case ARPHRD_TUNNEL:
    case ARPHRD_TUNNEL6:
    case ARPHRD_SIT:
    case ARPHRD_IPGRE:
    case kArphrdIp6Gre:
    case ARPHRD_NONE:  // tun devices and other layer-3 tunnels
        return luc::kAdapterTypeTunnel;
    default:
        return luc::kAdapterTypeOther;
    }
}

// Gives 0 when if_nametoindex is not resolved, the same value that function returns for an unknown
// name. The adapter lists can thus be built without it.
std::uint32_t adapter_index(const char* name) {
    auto to_index = reinterpret_cast<IfNameToIndex>(g_ip_helper_symbols.if_nametoindex);
    return to_index != nullptr ? to_index(name) : 0;
}

// The array reference keeps the size known to sizeof. strncpy writes no terminator when the source
// fills the room, so the last byte is set by hand and at most 259 characters are kept.
void copy_name(char (&to)[260], const char* from) {
    std::strncpy(to, from, sizeof(to) - 1);
    to[sizeof(to) - 1] = '\0';
}

// Checks the caller's buffer against what `count` records need.
std::uint32_t check_size(std::size_t count, std::size_t record_size, const void* buffer, std::uint32_t* size) {
    if (size == nullptr) return luc::kAdapterInvalidParameter;
    // An empty list is told apart before the size test and leaves *size as it was.
    if (count == 0) return luc::kAdapterNoData;
    std::size_t needed = count * record_size;
    // A null buffer is the way to ask for the size. With 3 records of 300 bytes, say, and *size at
    // 600, needed is 900: *size becomes 900 and the caller must come back with a larger buffer.
    if (buffer == nullptr || *size < needed) {
        *size = static_cast<std::uint32_t>(needed);
        return luc::kAdapterBufferOverflow;
    }
    return luc::kAdapterSuccess;
}

}  // namespace

// Unused places are null. Just the first row asks for if_nametoindex, because the lists can do
// with index 0.
const IpHelperRequirement kIpHelperRequirements[3] = {
    {{"getifaddrs", "freeifaddrs", "if_nametoindex"}},
    {{"getifaddrs", "freeifaddrs", nullptr}},
    {{"getifaddrs", "freeifaddrs", nullptr}},
};

// A name that matches neither test gets the if_nametoindex slot, so callers should pass only names
// from kIpHelperRequirements.
void** ip_helper_symbol_slot(const char* name) {
    if (std::string_view(name) == "getifaddrs") return &g_ip_helper_symbols.getifaddrs;
    if (std::string_view(name) == "freeifaddrs") return &g_ip_helper_symbols.freeifaddrs;
    return &g_ip_helper_symbols.if_nametoindex;
}

// After this the list functions answer kAdapterNoData until the slots are filled again.
void clear_ip_helper_symbols() { g_ip_helper_symbols = {}; }

std::uint32_t get_adapters_info(LucAdapterInfo* buffer, std::uint32_t* size) {
    // The list is read afresh on each call, so an interface that appeared since the caller's size
    // query makes check_size ask for more room again.
    AdapterList list;
    if (list.failed()) return luc::kAdapterNoData;
    std::uint32_t answer = check_size(list.count(), sizeof(LucAdapterInfo), buffer, size);
    if (answer != luc::kAdapterSuccess) return answer;
    for (std::size_t i = 0; i < list.count(); ++i) {
        LucAdapterInfo& record = buffer[i];
        std::memset(&record, 0, sizeof(record));
        // The links point into the caller's own array; copying the records elsewhere leaves them
        // pointing at the old place.
        record.next = i + 1 < list.count() ? &buffer[i + 1] : nullptr;
        record.type = adapter_type(list[i]);
        record.index = adapter_index(list[i].name);
        copy_name(record.name, list[i].name);
        if (list[i].first_ipv4 == nullptr ||
            inet_ntop(AF_INET, &list[i].first_ipv4->sin_addr, record.first_ip_address,
                      sizeof(record.first_ip_address)) == nullptr) {
            std::strcpy(record.first_ip_address, "0.0.0.0");
        }
    }
    return luc::kAdapterSuccess;
}

std::uint32_t get_adapters_addresses(std::uint32_t family, std::uint32_t flags, LucAdapterAddresses* buffer,
                                     std::uint32_t* size) {
    // The family chooses which address is reported, not which interfaces: one with just an IPv6
    // address still gets a record for AF_INET, with has_first_unicast left at 0.
    if (family != AF_INET && family != AF_INET6 && family != AF_UNSPEC) return luc::kAdapterInvalidParameter;
    AdapterList list;
    if (list.failed()) return luc::kAdapterNoData;
    std::uint32_t answer = check_size(list.count(), sizeof(LucAdapterAddresses), buffer, size);
    if (answer != luc::kAdapterSuccess) return answer;
    for (std::size_t i = 0; i < list.count(); ++i) {
        LucAdapterAddresses& record = buffer[i];
        std::memset(&record, 0, sizeof(record));
        record.next = i + 1 < list.count() ? &buffer[i + 1] : nullptr;
        record.type = adapter_type(list[i]);
        record.index = adapter_index(list[i].name);
        copy_name(record.name, list[i].name);
        if ((flags & NLucIpHelpAPI::kSkipUnicast) != 0) continue;
        // Unspecified family: the IPv6 address first, as the list of that family would.
        if (family != AF_INET && list[i].first_ipv6 != nullptr) {
            record.has_first_unicast = 1;
            std::memcpy(record.first_unicast, &list[i].first_ipv6->sin6_addr, 16);
        } else if (family != AF_INET6 && list[i].first_ipv4 != nullptr) {
            // Reached for AF_UNSPEC only when the interface has no IPv6 address. The 4 bytes go to
            // the front of first_unicast, and the memset above has zeroed the rest.
            record.has_first_unicast = 1;
            std::memcpy(record.first_unicast, &list[i].first_ipv4->sin_addr, 4);
        }
    }
    return luc::kAdapterSuccess;
}

std::uint32_t get_best_interface(const char* address, std::uint32_t* index) {
    if (address == nullptr || index == nullptr) return luc::kAdapterInvalidParameter;
    // The local address the system picks for this destination names the interface.
    addrinfo hints{};
    // Numeric text only, so no name lookup can take place and a host name is rejected as an
    // invalid parameter.
    hints.ai_flags = AI_NUMERICHOST;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(address, "9", &hints, &result) != 0 || result == nullptr) return luc::kAdapterInvalidParameter;
    // Stands unless an interface matches, so a failed socket, a missing route and an unmatched
    // local address all give kAdapterNoData with *index untouched.
    std::uint32_t answer = luc::kAdapterNoData;
    int fd = socket(result->ai_family, SOCK_DGRAM, 0);
    sockaddr_storage local{};
    socklen_t length = sizeof(local);
    // Connecting a datagram socket sends nothing; it makes the system choose a route and bind a
    // local address, which getsockname then reads.
    if (fd >= 0 && connect(fd, result->ai_addr, result->ai_addrlen) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
        AdapterList list;
        // The first adapter in system order whose recorded address equals the local one wins. A
        // failed list skips the loop and keeps the answer at kAdapterNoData.
        for (std::size_t i = 0; !list.failed() && i < list.count(); ++i) {
            const Adapter& adapter = list[i];
            bool same = false;
            if (local.ss_family == AF_INET && adapter.first_ipv4 != nullptr) {
                same = reinterpret_cast<const sockaddr_in&>(local).sin_addr.s_addr ==
                       adapter.first_ipv4->sin_addr.s_addr;
            } else if (local.ss_family == AF_INET6 && adapter.first_ipv6 != nullptr) {
                same = std::memcmp(&reinterpret_cast<const sockaddr_in6&>(local).sin6_addr,
                                   &adapter.first_ipv6->sin6_addr, 16) == 0;
            }
            if (same) {
                *index = adapter_index(adapter.name);
                answer = luc::kAdapterSuccess;
                break;
            }
        }
    }
    // Reached on success and failure alike, so the socket and the address list are released on
    // both paths.
    if (fd >= 0) close(fd);
    freeaddrinfo(result);
    return answer;
}

}  // namespace NLucPlatform
