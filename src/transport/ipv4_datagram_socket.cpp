// UDP over IPv4.
#include <cstring>
#include <new>

#include "net/socket_api.h"
#include "transport/datagram_socket_impl.h"

namespace {

// Supplies the IPv4 conversions, library start and socket family that CLucDataGramSocket calls
// while creating, sending and receiving. Address text passes through luc_inet_addr on the way out
// and inet_ntoa on the way in, and ports change between host and network order in the same two
// hooks.
class IPv4DataGramSocket final : public CLucDataGramSocket {
public:
    std::int32_t startup() override { return NLucSocketAPI::startup_1_1(); }

    std::int32_t set_any_address() override {
        return m_local->set("0.0.0.0", ILucNetworkAddress::PROTOCOL_NONE, 0);
    }

    std::int32_t from_sockaddr(const sockaddr* address, ILucNetworkAddress* out) override {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        const char* text = NLucSocketAPI::p_inet_ntoa(in->sin_addr);
        if (text == nullptr) return luc::kFailed;
        std::int32_t status = out->set(text, ILucNetworkAddress::PROTOCOL_UDP, 0);
        if (status != luc::kOk) return status;
        return out->set_port(NLucSocketAPI::p_ntohs(in->sin_port));
    }

    std::int32_t to_sockaddr(const ILucNetworkAddress* address, LucSockAddrBuffer* out) override {
        in_addr_t converted = 0;
        // Converted before the buffer is cleared, so a failure leaves *out untouched.
        if (!luc_inet_addr(address->get_address_text(), &converted)) return luc::kFailed;
        std::memset(out, 0, sizeof(*out));
        auto* in = reinterpret_cast<sockaddr_in*>(out->get());
        in->sin_family = NLucPlatform::kFamilyInet;
        in->sin_port = NLucSocketAPI::p_htons(address->get_port());
        // Already in network byte order, unlike the port, which needs p_htons above.
        in->sin_addr.s_addr = converted;
        return luc::kOk;
    }

    std::int32_t open_socket() override { return CLucDataGramSocket::open_socket(NLucPlatform::kFamilyInet, 0); }
};

}  // namespace

CLucDataGramSocket* luc_new_ipv4_datagram_socket() {
    return new (std::nothrow) IPv4DataGramSocket();
}
