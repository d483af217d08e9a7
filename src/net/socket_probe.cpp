/*
 * Tests a protocol by using it: starts the socket library, opens a datagram socket and reports
 * whether binding it succeeded. The protocol selects the family, the socket protocol and the
 * start-up version, and an unknown protocol returns before anything is started.
 */
#include "net/socket_probe.h"

#include <cstring>

#include "net/network_address.h"
#include "net/socket_api.h"

bool luc_socket_probe(std::int32_t protocol) {
    LucSockAddrBuffer local;
    std::memset(&local, 0, sizeof(local));
    int family = 0;
    int socket_protocol = 0;
    std::int32_t started = luc::kFailed;
    switch (protocol) {
    case ILucNetworkAddress::PROTOCOL_UDP:
        family = NLucPlatform::kFamilyInet;
        started = NLucSocketAPI::startup_1_1();
        break;
    case ILucNetworkAddress::PROTOCOL_IPX:
        family = NLucPlatform::kFamilyIpx;
        socket_protocol = NLucPlatform::kIpxProtocol;
        started = NLucSocketAPI::startup_1_1();
        break;
    case ILucNetworkAddress::PROTOCOL_UDP6:
        family = NLucPlatform::kFamilyInet6;
        started = NLucSocketAPI::startup_2_2();
        break;
    default:
        return false;
    }
    if (started != luc::kOk) return false;
    // All-zero bytes are the any-address and port 0 in every family.
    local.get()->sa_family = static_cast<sa_family_t>(family);
    bool usable = false;
    LucSocket socket = NLucSocketAPI::p_socket(family, NLucPlatform::kTypeDatagram, socket_protocol);
    if (socket != kLucInvalidSocket) {
        usable = NLucSocketAPI::p_bind(socket, local.get(), kLucSockAddrSize) == 0;
        NLucPlatform::close_socket(socket);
    }
    // Only reached after a successful start-up, and also when opening or binding failed, so the
    // start-up count stays balanced on each path.
    NLucSocketAPI::cleanup();
    return usable;
}
