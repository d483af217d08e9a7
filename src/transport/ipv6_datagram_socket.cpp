// UDP over IPv6, converted through the platform's name functions.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "net/protocol_family.h"
#include "net/socket_api.h"
#include "transport/datagram_socket_impl.h"

namespace {

// Supplies the IPv6 hooks of CLucDataGramSocket, using getnameinfo to turn a system address into
// text and getaddrinfo for the reverse. Both work on numeric forms only, so a conversion causes no
// name lookup. The two functions are reached through pointers that can be null, in which case the
// conversions fail and create, which needs both, fails with them.
class IPv6DataGramSocket final : public CLucDataGramSocket {
public:
    std::int32_t startup() override { return NLucSocketAPI::startup_2_2(); }

    std::int32_t set_any_address() override {
        return m_local->set("0000:0000:0000:0000:0000:0000:0000:0000", ILucNetworkAddress::PROTOCOL_NONE, 0);
    }

    std::int32_t from_sockaddr(const sockaddr* address, ILucNetworkAddress* out) override {
        if (NLucSocketAPI::p_getnameinfo == nullptr) return luc::kFailed;
        char host[1025];
        char service[32];
        // The numeric flags make host an address, not a name, and service a decimal port that
        // strtoul can read below.
        int failed = NLucSocketAPI::p_getnameinfo(address, address_length(), host, sizeof(host), service,
                                                  sizeof(service), NI_NUMERICHOST | NI_NUMERICSERV);
        if (failed != 0) return luc::kFailed;
        // The protocol follows the family found in the address itself, not the family of this
        // socket.
        std::int32_t status = out->set(host, luc_protocol_from_family(address->sa_family), 0);
        if (status != luc::kOk) return status;
        return out->set_port(static_cast<std::uint16_t>(std::strtoul(service, nullptr, 10)));
    }

    std::int32_t to_sockaddr(const ILucNetworkAddress* address, LucSockAddrBuffer* out) override {
        const char* text = address->get_address_text();
        if (text == nullptr || NLucSocketAPI::p_getaddrinfo == nullptr || NLucSocketAPI::p_freeaddrinfo == nullptr) {
            return luc::kFailed;
        }
        // Large enough for any port: "65535" takes five digits and the terminator.
        char service[8];
        std::snprintf(service, sizeof(service), "%u", static_cast<unsigned>(address->get_port()));
        addrinfo hints{};
        // Numeric only: a destination is never looked up in the name service.
        hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
        // The family is left open, so the form of the text decides which kind of address comes
        // back.
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = NLucPlatform::kTypeDatagram;
        addrinfo* result = nullptr;
        if (NLucSocketAPI::p_getaddrinfo(text, service, &hints, &result) != 0 || result == nullptr) {
            return luc::kFailed;
        }
        std::int32_t status = luc::kFailed;
        // The system's length is checked against the buffer before copying. Only the first result
        // is used, and a numeric text needs no more.
        if (result->ai_addr != nullptr && result->ai_addrlen <= sizeof(out->bytes)) {
            std::memset(out, 0, sizeof(*out));
            std::memcpy(out->bytes, result->ai_addr, result->ai_addrlen);
            status = luc::kOk;
        }
        // The list belongs to the resolver and is released on both outcomes, after its bytes have
        // been copied out.
        NLucSocketAPI::p_freeaddrinfo(result);
        return status;
    }

    std::int32_t open_socket() override { return CLucDataGramSocket::open_socket(NLucPlatform::kFamilyInet6, 0); }

private:
    // The length the name function is told is the one of the socket's own family.
    LucSockLen address_length() const {
        // m_local is null on an object that was allocated but not created; IPv6 is then assumed so
        // that the conversion still works.
        switch (m_local != nullptr ? m_local->get_protocol() : ILucNetworkAddress::PROTOCOL_UDP6) {
        case ILucNetworkAddress::PROTOCOL_UDP:
            return NLucPlatform::kSockAddrInSize;
        case ILucNetworkAddress::PROTOCOL_IPX:
            return NLucPlatform::kSockAddrIpxSize;
        case ILucNetworkAddress::PROTOCOL_UDP6:
            return NLucPlatform::kSockAddrIn6Size;
        default:
            return kLucSockAddrSize;
        }
    }
};

}  // namespace

CLucDataGramSocket* luc_new_ipv6_datagram_socket() {
    return new (std::nothrow) IPv6DataGramSocket();
}
