// The process-wide address service and the free functions that reach it.
#include "net/address_service.h"

#include <atomic>
#include <mutex>

#include "net/socket_api.h"

namespace {

// Null until a service has been created. Readers load it without the lock; g_service_lock keeps
// two threads from creating one each.
std::atomic<CLucAddressService*> g_service{nullptr};
std::mutex g_service_lock;

}  // namespace

// Folds the outcome of protocol() into the flag: a text it rejects gives kOk with *valid false,
// and just a null `valid` is an error.
std::int32_t CLucAddressService::is_valid(const char* text, bool* valid) {
    if (valid == nullptr) return luc::kInvalidArg;
    ILucNetworkAddress::EProtocol found = ILucNetworkAddress::PROTOCOL_NONE;
    std::int32_t status = protocol(text, &found);
    *valid = status == luc::kOk && found != ILucNetworkAddress::PROTOCOL_NONE;
    return luc::kOk;
}

std::int32_t CLucAddressService::equal(const char* a, const char* b, bool* equal) {
    if (equal == nullptr) return luc::kInvalidArg;
    *equal = false;
    // Canonical texts are compared, not the inputs, so two spellings match when parse() gives them
    // the same text. If either fails, its status is returned and *equal stays false.
    CLucByteString canonical_a;
    CLucByteString canonical_b;
    std::int32_t status = parse(a, &canonical_a);
    if (status != luc::kOk) return status;
    status = parse(b, &canonical_b);
    if (status != luc::kOk) return status;
    *equal = canonical_a == canonical_b;
    return luc::kOk;
}

CLucAddressService* luc_address_service() {
    // The acquire load pairs with the release store below, so a thread that sees the pointer also
    // sees the finished object.
    CLucAddressService* service = g_service.load(std::memory_order_acquire);
    if (service != nullptr) return service;
    std::lock_guard<std::mutex> guard(g_service_lock);
    // Looked up again under the lock, since another thread may have created the service while this
    // one waited.
    service = g_service.load(std::memory_order_relaxed);
    if (service == nullptr) {
        // Chosen once: the variant never changes during the life of the process.
        service = NLucSocketAPI::has_ipv6_api() ? luc_create_ipv6_address_service()
                                                : luc_create_ipv4_address_service();
        // A null from a failed creation is stored as well, which leaves the state as before, so
        // the next call tries again.
        g_service.store(service, std::memory_order_release);
    }
    return service;
}

std::int32_t luc_address_parse(const char* text, CLucByteString* canonical) {
    CLucAddressService* service = luc_address_service();
    return service != nullptr ? service->parse(text, canonical) : luc::kNoMemory;
}

std::int32_t luc_address_protocol(const char* text, ILucNetworkAddress::EProtocol* protocol) {
    CLucAddressService* service = luc_address_service();
    return service != nullptr ? service->protocol(text, protocol) : luc::kNoMemory;
}

std::int32_t luc_address_is_valid(const char* text, bool* valid) {
    CLucAddressService* service = luc_address_service();
    return service != nullptr ? service->is_valid(text, valid) : luc::kNoMemory;
}

std::int32_t luc_address_equal(const char* a, const char* b, bool* equal) {
    CLucAddressService* service = luc_address_service();
    return service != nullptr ? service->equal(a, b, equal) : luc::kNoMemory;
}
