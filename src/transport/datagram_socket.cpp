// CLucDataGramSocket: creation, send, receive and socket options shared by
// the variants; the variants supply the address conversions.
#include "transport/datagram_socket_impl.h"

#include <cstring>
#include <memory>

#include "framework/log.h"
#include "net/address_text.h"
#include "net/socket_api.h"

namespace {

// Carries single datagrams over one bound connectionless socket and turns each outcome into a luc
// status code. luc_create_datagram_socket picks a variant and runs create, which starts the socket
// library, opens and binds the socket and reads back the address the system assigned; only after
// that can the object send or receive. send and last_sender_is share one cached converted peer,
// while receive keeps the sender's raw address for last_sender_is to compare. The variants' hooks
// convert between text addresses and the system's form. The caches are plain members changed
// without a lock, so calls on one object must not overlap.
ILucLogSession* log_session() {
    return luc_socket_log().session();
}

// Same family, address, port and (IPv6) scope: 1 or 0; -1 for another family.
std::int32_t same_end_point(const sockaddr* a, const sockaddr* b) {
    // Two different families cannot name the same end point, so this is a definite no. The -1 at
    // the end is reached only by equal families without a comparison here, such as two IPX
    // addresses.
    if (a->sa_family != b->sa_family) return 0;
    if (a->sa_family == NLucPlatform::kFamilyInet) {
        const auto* x = reinterpret_cast<const sockaddr_in*>(a);
        const auto* y = reinterpret_cast<const sockaddr_in*>(b);
        // Both sides are in network byte order, so equality needs no conversion.
        return x->sin_port == y->sin_port && x->sin_addr.s_addr == y->sin_addr.s_addr ? 1 : 0;
    }
    if (a->sa_family == NLucPlatform::kFamilyInet6) {
        const auto* x = reinterpret_cast<const sockaddr_in6*>(a);
        const auto* y = reinterpret_cast<const sockaddr_in6*>(b);
        // The scope takes part because the same link-local address can exist on two interfaces:
        // fe80::1 with scope 2 and fe80::1 with scope 3 give 0.
        return x->sin6_port == y->sin6_port && x->sin6_scope_id == y->sin6_scope_id &&
                       std::memcmp(&x->sin6_addr, &y->sin6_addr, sizeof(x->sin6_addr)) == 0
                   ? 1
                   : 0;
    }
    return -1;
}

}  // namespace

bool luc_inet_addr(const char* text, in_addr_t* address) {
    if (text == nullptr) return false;
    *address = NLucSocketAPI::p_inet_addr(text);
    return *address != INADDR_NONE || std::strncmp(text, "255.255.255.255", 15) == 0;
}

CLucDataGramSocket::~CLucDataGramSocket() {
    // The socket must be closed while the library that owns it is still running, so cleanup comes
    // second. The two checks let a half-created object be destroyed: one that failed in startup
    // has neither a socket nor a start to undo.
    if (m_socket != kLucInvalidSocket) NLucPlatform::close_socket(m_socket);
    if (m_started) NLucSocketAPI::cleanup();
}

void CLucDataGramSocket::release() {
    // The destructor is protected, so this is the way for users of the interface to end the
    // object. It must come from new and must not be touched afterwards.
    delete this;
}

// Each step leaves what it acquired in a member, so a failing step can just return and the
// destructor undoes whatever was reached.
std::int32_t CLucDataGramSocket::create(std::int32_t protocol, std::uint16_t port) {
    std::int32_t status = luc::kOk;
    m_local.reset(luc_create_network_address(&status));
    if (!m_local) return luc::kNoMemory;
    m_local->set_protocol(static_cast<ILucNetworkAddress::EProtocol>(protocol));
    m_local->set_port(port);
    status = set_any_address();
    if (status != luc::kOk) return status;
    status = startup();
    if (status != luc::kOk) return status;
    // Set only after a successful start, so that the destructor's cleanup matches exactly one
    // startup.
    m_started = true;
    status = open_socket();
    if (status != luc::kOk) return status;

    LucSockAddrBuffer local;
    if (to_sockaddr(m_local.get(), &local) != luc::kOk) return luc::kSocketBindFailed;
    // The same length is passed for every family. The hooks zero the buffer before filling it, so
    // the bytes behind a shorter address structure are zeros.
    if (NLucSocketAPI::p_bind(m_socket, local.get(), kLucSockAddrSize) != 0) {
        log_session()->log(LOG_ERROR, "fail bind(). WSAGetLastError()=%d", NLucPlatform::last_error());
        return luc::kSocketBindFailed;
    }
    LucSockAddrBuffer bound;
    std::memset(&bound, 0, sizeof(bound));
    LucSockLen length = kLucSockAddrSize;
    // With port 0 the system picks a free port at bind, so the real address is read back and
    // replaces the requested one in m_local. Without this step local_address would go on reporting
    // port 0.
    if (NLucSocketAPI::p_getsockname(m_socket, bound.get(), &length) != 0) return luc::kFailed;
    const std::int32_t converted = from_sockaddr(bound.get(), m_local.get());
    // Running out of memory keeps its own code; every other conversion failure becomes kFailed.
    if (converted != luc::kOk) return converted == luc::kNoMemory ? luc::kNoMemory : luc::kFailed;
    log_session()->log(LOG_DEBUG, "create socket. id:0x%x port:%d(0x%x)", static_cast<unsigned>(m_socket),
                       m_local->get_port(), m_local->get_port());
    return luc::kOk;
}

std::int32_t CLucDataGramSocket::open_socket(int family, int protocol) {
    m_socket = NLucSocketAPI::p_socket(family, NLucPlatform::kTypeDatagram | NLucPlatform::kTypeFlags, protocol);
    if (m_socket == kLucInvalidSocket) {
        log_session()->log(LOG_ERROR, "fail socket(). WSAGetLastError()=%d", NLucPlatform::last_error());
        return luc::kSocketOpenFailed;
    }
    return luc::kOk;
}

std::int32_t CLucDataGramSocket::send(const void* buffer, std::int32_t length, const ILucNetworkAddress* destination) {
    // A length of 0 is accepted. A negative one must stop here, because the cast to size_t below
    // would turn -1 into a huge count.
    if (buffer == nullptr || destination == nullptr || length < 0) return luc::kInvalidArg;
    const char* text = destination->get_address_text();
    log_session()->log(LOG_DEBUG, "[DataGramSocket::send] send packet. port:%d(0x%x) -> %s:%d(0x%x).",
                       m_local->get_port(), m_local->get_port(), text != nullptr ? text : "",
                       destination->get_port(), destination->get_port());
    // The result points into m_peer, which the next conversion overwrites, so it is used at once
    // and not kept.
    const LucSockAddrBuffer* to = peer_address(destination);
    if (to == nullptr) return luc::kInvalidArg;
    ssize_t sent = NLucSocketAPI::p_sendto(m_socket, buffer, static_cast<size_t>(length), 0, to->get(),
                                           kLucSockAddrSize);
    if (sent < 0) {
        log_session()->log(LOG_ERROR, "fail send(). WSAGetLastError()=%d", NLucPlatform::last_error());
        return luc::kSocketSendFailed;
    }
    // A differing count is logged as a warning and does not change the status.
    if (sent != length) log_session()->log(LOG_WARN, "send(). size of sended bytes is not same that of buffer.");
    return luc::kOk;
}

std::int32_t CLucDataGramSocket::receive(void* buffer, std::int32_t size, std::int32_t timeout_ms,
                                         std::int32_t* received, ILucNetworkAddress** source) {
    if (buffer == nullptr || received == nullptr || source == nullptr || size < 0) return luc::kInvalidArg;
    *source = nullptr;
    timeval limit{};
    // Splits milliseconds into seconds and microseconds: 2500 becomes 2 s and 500000 us, and 0
    // becomes a zero limit that polls. For -1 a null pointer is passed in place of this value,
    // which means waiting without limit.
    limit.tv_sec = timeout_ms / 1000;
    limit.tv_usec = (timeout_ms % 1000) * 1000;
    int ready = NLucPlatform::wait_readable(m_socket, timeout_ms == -1 ? nullptr : &limit);
    if (ready < 0) {
        log_session()->log(LOG_ERROR, "fail select(). WSAGetLastError()=%d", NLucPlatform::last_error());
        return luc::kSocketReceiveFailed;
    }
    if (ready == 0) {
        log_session()->log(LOG_TRACE, "select API timeout.");
        return luc::kSocketTimeout;
    }
    // Cleared before the stored address is overwritten and set again only at the very end, so
    // last_sender_is answers -1 after a failed read or conversion. A time-out returns earlier and
    // leaves the previous sender in place.
    m_has_last_sender = false;
    LucSockAddrBuffer& from = m_last_sender;
    std::memset(&from, 0, sizeof(from));
    LucSockLen from_length = kLucSockAddrSize;
    long got = NLucPlatform::receive_from(m_socket, buffer, size, from.get(), &from_length);
    *received = static_cast<std::int32_t>(got);
    // *received already holds the negative result here, so it is a byte count only when this check
    // passes.
    if (got < 0) {
        log_session()->log(LOG_ERROR, "fail recvfrom(). WSAGetLastError()=%d", NLucPlatform::last_error());
        return luc::kSocketReceiveFailed;
    }
    luc::Owned<ILucNetworkAddress> sender(luc_create_network_address());
    if (sender == nullptr) return luc::kNoMemory;
    // The datagram has already been taken from the system at this point. If the conversion fails,
    // its bytes and count are with the caller but *source stays null, and the owner frees the new
    // address.
    const std::int32_t converted = from_sockaddr(from.get(), sender.get());
    if (converted != luc::kOk) {
        log_session()->log(LOG_ERROR,
                           "[DataGramSocket::receive] fail create CLucNetworkAddress ( success recvfrom() ).");
        return converted == luc::kNoMemory ? luc::kNoMemory : luc::kFailed;
    }
    const char* text = sender->get_address_text();
    log_session()->log(LOG_DEBUG, "[DataGramSocket::receive] receive packet port:%d(0x%x) <- %s:%d(0x%x).",
                       m_local->get_port(), m_local->get_port(), text != nullptr ? text : "", sender->get_port(),
                       sender->get_port());
    *source = sender.release();
    m_has_last_sender = true;
    return luc::kOk;
}

const LucSockAddrBuffer* CLucDataGramSocket::peer_address(const ILucNetworkAddress* peer) {
    const char* text = peer->get_address_text();
    if (text == nullptr) return nullptr;
    if (!m_has_peer || m_peer_port != peer->get_port() || std::strcmp(m_peer_text.c_str(), text) != 0) {
        // Dropped before the conversion, so that a failure cannot leave the old key vouching for a
        // buffer that may be partly rewritten.
        m_has_peer = false;
        if (to_sockaddr(peer, &m_peer) != luc::kOk) return nullptr;
        // Without memory for the text the address serves this call only.
        m_has_peer = m_peer_text.assign(text) == luc::kOk;
        m_peer_port = peer->get_port();
    }
    return &m_peer;
}

std::int32_t CLucDataGramSocket::last_sender_is(const ILucNetworkAddress* peer) {
    if (!m_has_last_sender || peer == nullptr) return -1;
    // Uses the same single cache entry as send, so asking about another peer makes the next send
    // convert its destination again.
    const LucSockAddrBuffer* converted = peer_address(peer);
    return converted != nullptr ? same_end_point(converted->get(), m_last_sender.get()) : -1;
}

std::int32_t CLucDataGramSocket::set_broadcast(bool on) {
    ILucNetworkAddress::EProtocol protocol = m_local->get_protocol();
    // The protocol tested is the one from_sockaddr stored in m_local at the end of create. Other
    // protocols succeed without a system call.
    if (protocol != ILucNetworkAddress::PROTOCOL_UDP && protocol != ILucNetworkAddress::PROTOCOL_IPX) {
        return luc::kOk;
    }
    int value = on ? 1 : 0;
    if (NLucSocketAPI::p_setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, &value, sizeof(value)) != 0) {
        log_session()->log(LOG_ERROR, "fail setsockopt(). can't set broadcast flag. WSAGetLastError()=%d",
                           NLucPlatform::last_error());
        return luc::kFailed;
    }
    return luc::kOk;
}

std::int32_t CLucDataGramSocket::set_multicast(const char* group) {
    if (group == nullptr) return luc::kInvalidArg;
    switch (m_local->get_protocol()) {
    case ILucNetworkAddress::PROTOCOL_UDP: {
        ip_mreq request{};
        in_addr_t address = 0;
        if (!luc_inet_addr(group, &address)) {
            log_session()->log(LOG_ERROR, "fail inet_addr(). WSAGetLastError()=%d", NLucPlatform::last_error());
            return luc::kFailed;
        }
        // luc_inet_addr delivers network byte order, which is what the structure expects, so there
        // is no swap. The zero interface below leaves the choice to the system.
        request.imr_multiaddr.s_addr = address;
        request.imr_interface.s_addr = 0;
        return join_group(IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof(request));
    }
    case ILucNetworkAddress::PROTOCOL_UDP6: {
        ipv6_mreq request{};
        // The parser writes the group straight into the request. Unreadable text gives kInvalidArg
        // here, whereas the IPv4 branch answers kFailed.
        if (!NLucAddressText::read_ipv6_groups(group, request.ipv6mr_multiaddr.s6_addr)) return luc::kInvalidArg;
        request.ipv6mr_interface = 0;
        return join_group(IPPROTO_IPV6, IPV6_JOIN_GROUP, &request, sizeof(request));
    }
    default:
        return luc::kInvalidArg;
    }
}

// Level, option and the structure behind `request` must belong to the same family, since the
// system reads the bytes according to the first two.
std::int32_t CLucDataGramSocket::join_group(int level, int option, const void* request, LucSockLen length) {
    if (NLucSocketAPI::p_setsockopt(m_socket, level, option, request, length) != 0) {
        log_session()->log(LOG_ERROR, "fail setsockopt(). can't set multicast flag. WSAGetLastError()=%d",
                           NLucPlatform::last_error());
        return luc::kFailed;
    }
    return luc::kOk;
}

std::int32_t luc_create_datagram_socket(std::int32_t protocol, std::uint16_t port, DataGramSocket** socket) {
    if (socket == nullptr) return luc::kInvalidArg;
    *socket = nullptr;
    // Owns the variant until creation has succeeded, so each failing return also closes the socket
    // and stops the library if those steps were reached.
    luc::Owned<CLucDataGramSocket> created;
    switch (protocol) {
    case ILucNetworkAddress::PROTOCOL_UDP:
        created.reset(luc_new_ipv4_datagram_socket());
        break;
    case ILucNetworkAddress::PROTOCOL_IPX:
        created.reset(luc_new_ipx_datagram_socket());
        break;
    case ILucNetworkAddress::PROTOCOL_UDP6:
        created.reset(luc_new_ipv6_datagram_socket());
        break;
    default:
        return luc::kInvalidArg;
    }
    if (!created) return luc::kNoMemory;
    const std::int32_t status = created->create(protocol, port);
    if (status != luc::kOk) return status;
    *socket = created.release();
    return luc::kOk;
}

std::int32_t luc_create_datagram_socket(std::int32_t protocol, DataGramSocket** socket) {
    return luc_create_datagram_socket(protocol, 0, socket);
}
