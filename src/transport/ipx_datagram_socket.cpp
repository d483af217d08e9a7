// IPX: network number and node in the text, the port as socket number.
#include <cstring>
#include <new>

#include "net/address_text.h"
#include "net/socket_api.h"
#include "transport/datagram_socket_impl.h"

namespace {

// Supplies the IPX hooks of CLucDataGramSocket, reading and writing the address text with the
// NLucAddressText helpers instead of system functions. Network number and node are moved as raw
// bytes, and only the socket number changes byte order.
class IPXDataGramSocket final : public CLucDataGramSocket {
public:
    std::int32_t startup() override { return NLucSocketAPI::startup_1_1(); }

    std::int32_t set_any_address() override {
        return m_local->set("00000000:000000000000", ILucNetworkAddress::PROTOCOL_NONE, 0);
    }

    std::int32_t from_sockaddr(const sockaddr* address, ILucNetworkAddress* out) override {
        const auto* ipx = reinterpret_cast<const LucSockAddrIpx*>(address);
        std::uint8_t network[4];
        // Copied as bytes, which keeps the order the structure holds whatever the host's own byte
        // order is.
        std::memcpy(network, &ipx->network, sizeof(network));
        char text[NLucAddressText::kIpxTextLength + 1];
        NLucAddressText::write_ipx(network, ipx->node, text);
        std::int32_t status = out->set(text, ILucNetworkAddress::PROTOCOL_IPX, 0);
        if (status != luc::kOk) return status;
        return out->set_port(NLucSocketAPI::p_ntohs(ipx->socket));
    }

    std::int32_t to_sockaddr(const ILucNetworkAddress* address, LucSockAddrBuffer* out) override {
        // Must come first: read_ipx writes the node directly into this buffer, and clearing it
        // later would erase the node.
        std::memset(out, 0, sizeof(*out));
        auto* ipx = reinterpret_cast<LucSockAddrIpx*>(out->get());
        std::uint8_t network[4];
        NLucAddressText::read_ipx(address->get_address_text(), network, ipx->node);
        std::memcpy(&ipx->network, network, sizeof(network));
        ipx->family = NLucPlatform::kFamilyIpx;
        ipx->socket = NLucSocketAPI::p_htons(address->get_port());
        return luc::kOk;
    }

    std::int32_t open_socket() override {
        // IPX names its protocol explicitly, where the two IP variants pass 0 and get the default
        // for datagrams.
        return CLucDataGramSocket::open_socket(NLucPlatform::kFamilyIpx, NLucPlatform::kIpxProtocol);
    }
};

}  // namespace

CLucDataGramSocket* luc_new_ipx_datagram_socket() {
    return new (std::nothrow) IPXDataGramSocket();
}

