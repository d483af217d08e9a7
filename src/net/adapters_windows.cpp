// Windows side of the IP helper: the system's adapter lists, converted into
// the library's own records so the users of the lists stay platform-free.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include "net/ip_help_api.h"
#include "net/platform.h"
#include "net/socket_api.h"

namespace NLucPlatform {

namespace {

using GetAdaptersInfoSystem = ULONG(WINAPI*)(PIP_ADAPTER_INFO, PULONG);
using GetAdaptersAddressesSystem = ULONG(WINAPI*)(ULONG, ULONG, PVOID, PIP_ADAPTER_ADDRESSES, PULONG);
using GetBestInterfaceExSystem = DWORD(WINAPI*)(sockaddr*, PDWORD);

// The system entry points, resolved by set_api.
struct IpHelperSymbols {
    // Kept untyped for the slot lookup; each function below casts its own pointer back to the
    // system signature and tests it for null.
    void* get_best_interface_ex;
    void* get_adapters_info;
    void* get_adapters_addresses;
} g_ip_helper_symbols = {};

// Lets a unique_ptr<void> own the list buffer, which the default deleter cannot do, and pairs with
// the raw operator new in fetch_list.
struct FreeBytes {
    void operator()(void* bytes) const { ::operator delete(bytes, std::nothrow); }
};

// A system list fetched with the two-call protocol, in a buffer of its own.
// `fetch(buffer, &size)` is one call of the system function.
template <typename Fetch>
ULONG fetch_list(Fetch fetch, void** list) {
    *list = nullptr;
    // Size 0 with a null buffer makes the system report the room it needs. For instance, it
    // answers ERROR_BUFFER_OVERFLOW with size 5000, the loop allocates 5000 bytes and the second
    // call fills them.
    ULONG size = 0;
    ULONG answer = fetch(nullptr, &size);
    // The list may grow between the calls: ask again with the new size.
    for (int attempt = 0; attempt < 3 && answer == ERROR_BUFFER_OVERFLOW; ++attempt) {
        ::operator delete(*list, std::nothrow);
        *list = size != 0 ? ::operator new(size, std::nothrow) : nullptr;
        // The old buffer is already freed and *list is null here, so the caller has nothing to
        // release.
        if (*list == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
        answer = fetch(*list, &size);
    }
    // A failed call, or a list that still outgrew its buffer on the third attempt, frees the
    // buffer. *list is therefore non-null only together with ERROR_SUCCESS.
    if (answer != ERROR_SUCCESS) {
        ::operator delete(*list, std::nothrow);
        *list = nullptr;
    }
    return answer;
}

// Checks the caller's buffer against what `count` records need.
std::uint32_t check_size(std::size_t count, std::size_t record_size, const void* buffer, std::uint32_t* size) {
    // The order matters: *size is read and written below, so its pointer is tested first, and an
    // empty list is reported as no data even to a caller who only asks for the size.
    if (size == nullptr) return luc::kAdapterInvalidParameter;
    if (count == 0) return luc::kAdapterNoData;
    const std::size_t needed = count * record_size;
    // A null buffer or a short one gets the needed byte count in *size. Two records of 300 bytes,
    // say, with *size at 500 give 600 and kAdapterBufferOverflow.
    if (buffer == nullptr || *size < needed) {
        *size = static_cast<std::uint32_t>(needed);
        return luc::kAdapterBufferOverflow;
    }
    return luc::kAdapterSuccess;
}

// Cuts the text to room - 1 characters and terminates it; null becomes an empty text. The fixed
// "%s" keeps percent signs in a name from being read as a format.
void copy_text(char* to, std::size_t room, const char* from) {
    std::snprintf(to, room, "%s", from != nullptr ? from : "");
}

}  // namespace

// One system function per row, with nulls in the unused places. The spellings must agree with
// ip_helper_symbol_slot, which does not report an unknown name.
const IpHelperRequirement kIpHelperRequirements[3] = {
    {{"GetBestInterfaceEx", nullptr, nullptr}},
    {{"GetAdaptersInfo", nullptr, nullptr}},
    {{"GetAdaptersAddresses", nullptr, nullptr}},
};

void** ip_helper_symbol_slot(const char* name) {
    if (std::string_view(name) == "GetBestInterfaceEx") return &g_ip_helper_symbols.get_best_interface_ex;
    if (std::string_view(name) == "GetAdaptersInfo") return &g_ip_helper_symbols.get_adapters_info;
    // Also the answer for a name that matches neither test above, so a misspelt name would
    // overwrite this slot.
    return &g_ip_helper_symbols.get_adapters_addresses;
}

// With the slots null, the three functions below answer kAdapterInvalidParameter.
void clear_ip_helper_symbols() { g_ip_helper_symbols = {}; }

std::uint32_t get_adapters_info(LucAdapterInfo* buffer, std::uint32_t* size) {
    auto system = reinterpret_cast<GetAdaptersInfoSystem>(g_ip_helper_symbols.get_adapters_info);
    // A null size is turned away before the system list is fetched; a null buffer is allowed, as
    // that is how the needed size is asked for.
    if (system == nullptr || size == nullptr) return luc::kAdapterInvalidParameter;
    void* bytes = nullptr;
    const ULONG answer = fetch_list([&](void* list, ULONG* length) {
        return system(static_cast<PIP_ADAPTER_INFO>(list), length);
    }, &bytes);
    // Takes the buffer over before the first return below, so each path frees it.
    std::unique_ptr<void, FreeBytes> owned(bytes);
    if (answer == ERROR_NO_DATA) return luc::kAdapterNoData;
    // Running out of memory is reported as no data; other system codes are passed on unchanged.
    if (answer != ERROR_SUCCESS) return answer == ERROR_NOT_ENOUGH_MEMORY ? std::uint32_t{luc::kAdapterNoData} : answer;
    auto* first = static_cast<const IP_ADAPTER_INFO*>(bytes);
    std::size_t count = 0;
    // The system list is linked and of unknown length, so it is walked once to size the answer and
    // once more to convert it.
    for (const IP_ADAPTER_INFO* adapter = first; adapter != nullptr; adapter = adapter->Next) ++count;
    const std::uint32_t checked = check_size(count, sizeof(LucAdapterInfo), buffer, size);
    if (checked != luc::kAdapterSuccess) return checked;
    std::size_t i = 0;
    for (const IP_ADAPTER_INFO* adapter = first; adapter != nullptr; adapter = adapter->Next, ++i) {
        LucAdapterInfo& record = buffer[i];
        std::memset(&record, 0, sizeof(record));
        // Links run inside the caller's array, not into the system list, which is freed on return.
        record.next = i + 1 < count ? &buffer[i + 1] : nullptr;
        record.type = adapter->Type;
        record.index = adapter->Index;
        copy_text(record.name, sizeof(record.name), adapter->AdapterName);
        copy_text(record.first_ip_address, sizeof(record.first_ip_address), adapter->IpAddressList.IpAddress.String);
        // An adapter without an address gives an empty text; it is replaced so that the field
        // reads the same as on the POSIX side.
        if (record.first_ip_address[0] == '\0') std::strcpy(record.first_ip_address, "0.0.0.0");
    }
    return luc::kAdapterSuccess;
}

std::uint32_t get_adapters_addresses(std::uint32_t family, std::uint32_t flags, LucAdapterAddresses* buffer,
                                     std::uint32_t* size) {
    auto system = reinterpret_cast<GetAdaptersAddressesSystem>(g_ip_helper_symbols.get_adapters_addresses);
    if (system == nullptr || size == nullptr) return luc::kAdapterInvalidParameter;
    // The skip and include flags have the system's values.
    void* bytes = nullptr;
    // Family and flags go to the system as they are, so the filtering is done there and not in the
    // loop below.
    const ULONG answer = fetch_list([&](void* list, ULONG* length) {
        return system(family, flags, nullptr, static_cast<PIP_ADAPTER_ADDRESSES>(list), length);
    }, &bytes);
    std::unique_ptr<void, FreeBytes> owned(bytes);
    if (answer == ERROR_NO_DATA) return luc::kAdapterNoData;
    if (answer != ERROR_SUCCESS) return answer == ERROR_NOT_ENOUGH_MEMORY ? std::uint32_t{luc::kAdapterNoData} : answer;
    auto* first = static_cast<const IP_ADAPTER_ADDRESSES*>(bytes);
    std::size_t count = 0;
    for (const IP_ADAPTER_ADDRESSES* adapter = first; adapter != nullptr; adapter = adapter->Next) ++count;
    const std::uint32_t checked = check_size(count, sizeof(LucAdapterAddresses), buffer, size);
    if (checked != luc::kAdapterSuccess) return checked;
    std::size_t i = 0;
    for (const IP_ADAPTER_ADDRESSES* adapter = first; adapter != nullptr; adapter = adapter->Next, ++i) {
        LucAdapterAddresses& record = buffer[i];
        std::memset(&record, 0, sizeof(record));
        record.next = i + 1 < count ? &buffer[i + 1] : nullptr;
        record.type = adapter->IfType;
        // Some systems (wine) leave the IPv6 index 0; the interface index is the same one then.
        record.index = family == AF_INET6 && adapter->Ipv6IfIndex != 0 ? adapter->Ipv6IfIndex : adapter->IfIndex;
        copy_text(record.name, sizeof(record.name), adapter->AdapterName);
        const IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress;
        const sockaddr* address = unicast != nullptr ? unicast->Address.lpSockaddr : nullptr;
        // No unicast address, for example because the flags skipped them: the record stays in the
        // list with has_first_unicast at 0 from the memset.
        if (address == nullptr) continue;
        if (address->sa_family == AF_INET6) {
            record.has_first_unicast = 1;
            std::memcpy(record.first_unicast, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, 16);
        } else if (address->sa_family == AF_INET) {
            record.has_first_unicast = 1;
            // IPv4 fills the first 4 bytes only; the bytes after them stay zero.
            std::memcpy(record.first_unicast, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, 4);
        }
    }
    return luc::kAdapterSuccess;
}

std::uint32_t get_best_interface(const char* address, std::uint32_t* index) {
    auto system = reinterpret_cast<GetBestInterfaceExSystem>(g_ip_helper_symbols.get_best_interface_ex);
    if (system == nullptr || address == nullptr || index == nullptr) return luc::kAdapterInvalidParameter;
    // The numeric text becomes a socket address through the socket library.
    if (NLucSocketAPI::startup_2_2() != 0) return luc::kAdapterInvalidParameter;
    // The answer when the text is not a numeric address or the lookup function is not resolved.
    std::uint32_t answer = luc::kAdapterInvalidParameter;
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* result = nullptr;
    if (NLucSocketAPI::p_getaddrinfo != nullptr &&
        NLucSocketAPI::p_getaddrinfo(address, nullptr, &hints, &result) == 0 && result != nullptr) {
        DWORD found = 0;
        // The system's code becomes the result as it is, and *index is written only on success, so
        // a failure leaves the caller's value alone.
        answer = system(result->ai_addr, &found);
        if (answer == NO_ERROR) *index = found;
        NLucSocketAPI::p_freeaddrinfo(result);
    }
    // Balances the successful startup_2_2 above; the paths after it all pass through here.
    NLucSocketAPI::cleanup();
    return answer;
}

}  // namespace NLucPlatform
