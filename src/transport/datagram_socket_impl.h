// The common part of the datagram socket variants and their hooks.
#pragma once

#include <cstdint>

#include "framework/byte_string.h"
#include "framework/owned.h"
#include "net/platform.h"
#include "transport/datagram_socket.h"

class CLucDataGramSocket : public DataGramSocket {
public:
    void release() override;
    std::int32_t send(const void* buffer, std::int32_t length, const ILucNetworkAddress* destination) override;
    std::int32_t receive(void* buffer, std::int32_t size, std::int32_t timeout_ms, std::int32_t* received,
                         ILucNetworkAddress** source) override;
    std::int32_t last_sender_is(const ILucNetworkAddress* peer) override;
    const ILucNetworkAddress* local_address() const override { return m_local.get(); }
    std::int32_t set_broadcast(bool on) override;
    std::int32_t set_multicast(const char* group) override;

    // Steps 1-8 of creation; on failure the caller releases the object.
    std::int32_t create(std::int32_t protocol, std::uint16_t port);

    // Per-transport hooks. Public so that the conversions can be exercised on
    // an object that was allocated but not created (no IPX in the kernel).
    virtual std::int32_t startup() = 0;
    virtual std::int32_t set_any_address() = 0;
    virtual std::int32_t from_sockaddr(const sockaddr* address, ILucNetworkAddress* out) = 0;
    virtual std::int32_t to_sockaddr(const ILucNetworkAddress* address, LucSockAddrBuffer* out) = 0;
    virtual std::int32_t open_socket() = 0;

protected:
    CLucDataGramSocket() = default;
    ~CLucDataGramSocket() override;

    // `peer` converted by to_sockaddr, kept while its text and port stay the
    // same; null when it does not convert.
    const LucSockAddrBuffer* peer_address(const ILucNetworkAddress* peer);

    // Shared by the hooks.
    std::int32_t open_socket(int family, int protocol);
    std::int32_t join_group(int level, int option, const void* request, LucSockLen length);

    LucSocket m_socket = kLucInvalidSocket;
    luc::Owned<ILucNetworkAddress> m_local;
    bool m_started = false;
    // The sender of the last datagram, as the system gave it.
    LucSockAddrBuffer m_last_sender{};
    bool m_has_last_sender = false;
    // The last peer compared, converted once while its text and port stay.
    CLucByteString m_peer_text;
    std::uint16_t m_peer_port = 0;
    LucSockAddrBuffer m_peer{};
    bool m_has_peer = false;
};

// The variants, allocated but not yet created; null when memory ran out.
CLucDataGramSocket* luc_new_ipv4_datagram_socket();
CLucDataGramSocket* luc_new_ipv6_datagram_socket();
CLucDataGramSocket* luc_new_ipx_datagram_socket();

// inet_addr with the one exception: the limited broadcast address converts to
// the same all-ones value that inet_addr reports as failure.
bool luc_inet_addr(const char* text, in_addr_t* address);
