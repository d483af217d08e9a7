// Address service of a socket library with the protocol-independent name
// functions: the platform's numeric parser recognises and prints addresses.
// Host names are never looked up.
#include <new>

#include "net/address_service.h"
#include "net/address_text.h"
#include "net/protocol_family.h"
#include "net/socket_api.h"

namespace {

// Balances one successful start of the socket library on every way out.
class CStarted {
public:
    // The start-up status is kept because it decides whether the destructor has something to
    // balance; a failed start must not be followed by a clean-up, which would take away another
    // user's count.
    CStarted() : m_status(NLucSocketAPI::startup_2_2()) {}
    ~CStarted() {
        if (m_status == luc::kOk) NLucSocketAPI::cleanup();
    }
    CStarted(const CStarted&) = delete;
    CStarted& operator=(const CStarted&) = delete;
    std::int32_t status() const { return m_status; }

private:
    std::int32_t m_status;
};

// getaddrinfo on a numeric host; the caller frees the result.
addrinfo* resolve_numeric(const char* text) {
    addrinfo hints{};
    // AI_NUMERICHOST makes getaddrinfo reject anything but a numeric address, which is what
    // prevents a name lookup. AF_UNSPEC below lets one call accept both IPv4 and IPv6.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = NLucPlatform::kTypeDatagram;
    addrinfo* result = nullptr;
    // p_freeaddrinfo is required up front, so every non-null result can be freed by the callers
    // without testing the pointer again.
    if (NLucSocketAPI::p_getaddrinfo == nullptr || NLucSocketAPI::p_freeaddrinfo == nullptr) return nullptr;
    if (NLucSocketAPI::p_getaddrinfo(text, nullptr, &hints, &result) != 0) return nullptr;
    return result;
}

class CLucIpv6AddressService final : public CLucAddressService {
public:
    std::int32_t protocol(const char* text, ILucNetworkAddress::EProtocol* protocol) override {
        if (text == nullptr || protocol == nullptr) return luc::kInvalidArg;
        // Must precede recognise() and live until the return, so that the resolver calls run
        // between start-up and clean-up. A failed start-up is returned even for IPX text.
        CStarted started;
        if (started.status() != luc::kOk) return started.status();
        return recognise(text, protocol);
    }

    // Recognises first, then resolves a second time for the address to print, because recognise()
    // frees its own result and hands back only the protocol.
    std::int32_t parse(const char* text, CLucByteString* canonical) override {
        if (text == nullptr || canonical == nullptr) return luc::kInvalidArg;
        CStarted started;
        if (started.status() != luc::kOk) return started.status();
        ILucNetworkAddress::EProtocol found = ILucNetworkAddress::PROTOCOL_NONE;
        std::int32_t status = recognise(text, &found);
        if (status != luc::kOk) return status;
        if (found == ILucNetworkAddress::PROTOCOL_IPX) return canonical->assign(text);
        addrinfo* result = resolve_numeric(text);
        if (result == nullptr) return luc::kResolverFailed;
        char host[1025];
        if (NLucSocketAPI::p_getnameinfo == nullptr) {
            // The result is already held here, so this early exit has to free it too.
            NLucSocketAPI::p_freeaddrinfo(result);
            return luc::kResolverFailed;
        }
        // ai_addr belongs to the result list, so the list is freed only after this call.
        // NI_NUMERICHOST asks for the address in digits and not for a host name.
        int failed = NLucSocketAPI::p_getnameinfo(result->ai_addr, result->ai_addrlen, host, sizeof(host), nullptr,
                                                  0, NI_NUMERICHOST);
        NLucSocketAPI::p_freeaddrinfo(result);
        if (failed != 0) return luc::kResolverFailed;
        return canonical->assign(host);
    }

    bool supports_ipv6() const override { return true; }

private:
    static std::int32_t recognise(const char* text, ILucNetworkAddress::EProtocol* protocol) {
        // IPX is settled from the text alone; everything else goes to the platform parser.
        if (NLucAddressText::is_ipx(text)) {
            *protocol = ILucNetworkAddress::PROTOCOL_IPX;
            return luc::kOk;
        }
        addrinfo* result = resolve_numeric(text);
        if (result == nullptr) {
            *protocol = ILucNetworkAddress::PROTOCOL_NONE;
            return luc::kResolverFailed;
        }
        *protocol = luc_protocol_from_family(result->ai_family);
        // The family has been read from the first entry by now; nothing may use the result after
        // this.
        NLucSocketAPI::p_freeaddrinfo(result);
        return luc::kOk;
    }
};

}  // namespace

CLucAddressService* luc_create_ipv6_address_service() {
    return new (std::nothrow) CLucIpv6AddressService();
}
