// The library's only network end point: one bound connectionless socket for
// UDP over IPv4, UDP over IPv6 or IPX. Sends one datagram, waits a bounded
// time for one, switches on broadcast, joins a multicast group. It never
// interprets the bytes it carries. Log lines go to the module log "socket".
#pragma once

#include <cstdint>

#include "framework/status.h"  // its codes: luc::kSocket*
#include "net/network_address.h"

class DataGramSocket {
public:
    // Closes the socket and stops the socket library it started.
    virtual void release() = 0;
    // Sends `length` bytes as one datagram. 0, -2 (null argument or an
    // unconvertible destination), -205.
    virtual std::int32_t send(const void* buffer, std::int32_t length, const ILucNetworkAddress* destination) = 0;
    // Waits at most timeout_ms (0 polls, -1 waits without limit) for one
    // datagram of at most `size` bytes. *received gets the system's result,
    // *source a new address of the sender owned by the caller (null on failure).
    // 0, -1, -2, -3, -203, -204 (also for a datagram larger than `size`).
    virtual std::int32_t receive(void* buffer, std::int32_t size, std::int32_t timeout_ms,
                                 std::int32_t* received, ILucNetworkAddress** source) = 0;
    // Whether the last datagram received came from `peer`'s address and port,
    // compared in the system's binary form (an IPv6 scope included, as in
    // the canonical text): 1 yes, 0 no, -1 when that form cannot tell (no
    // datagram yet, an IPX peer, a peer that does not convert); then the
    // caller compares the texts.
    virtual std::int32_t last_sender_is(const ILucNetworkAddress* peer) = 0;
    // The address and port actually bound; owned by the socket.
    virtual const ILucNetworkAddress* local_address() const = 0;
    // IPv4 and IPX: 0 or -1. IPv6: does nothing, 0.
    virtual std::int32_t set_broadcast(bool on) = 0;
    // Joins the group (address text) on the default interface. 0, -1, -2.
    virtual std::int32_t set_multicast(const char* group) = 0;

protected:
    virtual ~DataGramSocket() = default;
};

// Creates a socket of the protocol (an ILucNetworkAddress::EProtocol value:
// 1, 2 or 4) bound to the any-address and `port` (0: the system chooses).
// 0 and *socket set; -2 for a null out pointer or another protocol, -3, the
// socket library's start-up status (-10, -1), -201, -202, -1. On failure
// *socket is null and nothing stays allocated.
std::int32_t luc_create_datagram_socket(std::int32_t protocol, std::uint16_t port, DataGramSocket** socket);
std::int32_t luc_create_datagram_socket(std::int32_t protocol, DataGramSocket** socket);

