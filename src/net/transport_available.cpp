// luc_transport_available: adapter lists first, a test socket as fallback.
#include "net/transport_available.h"

#include <cstring>
#include <memory>
#include <new>

#include "net/ip_help_api.h"
#include "net/platform.h"
#include "net/socket_probe.h"

namespace {

// Counterpart of allocate(). It releases raw bytes and runs no destructor, so the buffers may hold
// only plain records.
struct FreeBytes {
    void operator()(void* bytes) const { ::operator delete(bytes, std::nothrow); }
};
using Bytes = std::unique_ptr<void, FreeBytes>;

// Returns null instead of throwing, which lets callers report kNoMemory as a status.
void* allocate(std::uint32_t size) {
    return ::operator new(size, std::nothrow);
}

// kUnknown means the adapter list could not be consulted, and only that answer leads to the socket
// probe. kNotAvailable is final.
enum class Answer { kAvailable, kNotAvailable, kUnknown };

// IPv4 from the adapter list; kUnknown sends the caller to its fallback.
Answer ipv4_adapters(std::int32_t* status) {
    if (NLucIpHelpAPI::load() != luc::kOk || NLucIpHelpAPI::GetAdaptersInfo == nullptr) return Answer::kUnknown;
    std::uint32_t size = 0;
    std::uint32_t answer = NLucIpHelpAPI::GetAdaptersInfo(nullptr, &size);
    if (answer == luc::kAdapterNoData) return Answer::kNotAvailable;
    // With no buffer, overflow is the expected reply and brings the needed size. Anything else,
    // even success, gives no list to read.
    if (answer != luc::kAdapterBufferOverflow) return Answer::kUnknown;
    // A reported size of 0 takes the same path as a failed allocation and ends as kNoMemory.
    Bytes buffer(size != 0 ? allocate(size) : nullptr);
    if (buffer == nullptr) {
        *status = luc::kNoMemory;
        return Answer::kNotAvailable;
    }
    auto* list = static_cast<LucAdapterInfo*>(buffer.get());
    // The list can grow between the two calls. There is no retry: the answer becomes kUnknown and
    // the probe decides.
    if (NLucIpHelpAPI::GetAdaptersInfo(list, &size) != luc::kAdapterSuccess) return Answer::kUnknown;
    for (const LucAdapterInfo* adapter = list; adapter != nullptr; adapter = adapter->next) {
        if (adapter->type != luc::kAdapterTypeLoopback &&
            std::strncmp(adapter->first_ip_address, "0.0.0.0", sizeof(adapter->first_ip_address)) != 0) {
            return Answer::kAvailable;
        }
    }
    return Answer::kNotAvailable;
}

// Has no third answer: a missing function or a failed query counts as not available and leaves the
// status unchanged. Only a failed allocation is reported through it.
bool ipv6_adapters(std::int32_t* status) {
    if (NLucIpHelpAPI::load() != luc::kOk || NLucIpHelpAPI::GetAdaptersAddresses == nullptr) return false;
    const std::uint32_t flags = NLucIpHelpAPI::kSkipAnycast | NLucIpHelpAPI::kSkipMulticast |
                                NLucIpHelpAPI::kSkipDnsServer | NLucIpHelpAPI::kIncludePrefix;
    const std::uint32_t family = NLucPlatform::kFamilyInet6;
    std::uint32_t size = 0;
    if (NLucIpHelpAPI::GetAdaptersAddresses(family, flags, nullptr, &size) != luc::kAdapterBufferOverflow) {
        return false;
    }
    Bytes buffer(size != 0 ? allocate(size) : nullptr);
    if (buffer == nullptr) {
        *status = luc::kNoMemory;
        return false;
    }
    auto* list = static_cast<LucAdapterAddresses*>(buffer.get());
    if (NLucIpHelpAPI::GetAdaptersAddresses(family, flags, list, &size) != luc::kAdapterSuccess) return false;
    static const std::uint8_t kZero[16] = {};
    for (const LucAdapterAddresses* adapter = list; adapter != nullptr; adapter = adapter->next) {
        // Only the first unicast address is examined. A link-local one is not all zero and
        // therefore counts, while loopback and tunnel adapters are skipped whatever their address.
        if (adapter->has_first_unicast && adapter->type != luc::kAdapterTypeLoopback &&
            adapter->type != luc::kAdapterTypeTunnel &&
            std::memcmp(adapter->first_unicast, kZero, sizeof(kZero)) != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// A false answer with kOk covers both "not available" and "could not be determined". Apart from
// the null argument, kNoMemory is the only error status.
std::int32_t luc_transport_available(std::int32_t protocol, bool* available) {
    if (available == nullptr) return luc::kInvalidArg;
    *available = false;
    std::int32_t status = luc::kOk;
    switch (protocol) {
    case ILucNetworkAddress::PROTOCOL_UDP: {
        Answer answer = ipv4_adapters(&status);
        if (answer == Answer::kUnknown) {
            *available = luc_socket_probe(protocol);
        } else {
            *available = answer == Answer::kAvailable;
        }
        break;
    }
    case ILucNetworkAddress::PROTOCOL_UDP6:
        // No socket fallback: a bindable IPv6 socket says nothing about IPv6 reachability.
        *available = ipv6_adapters(&status);
        break;
    // IPX has no adapter list here and relies on the probe alone. Unknown protocols also land here
    // and get false with kOk.
    default:
        *available = luc_socket_probe(protocol);
        break;
    }
    return status;
}
