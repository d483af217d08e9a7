// Transport part of a session: the socket of an operation, taken from a
// socket holder (the handle's, or the channel's own) and given back when the
// operation ends, and the steps that move one message through the codec and
// the socket. Internal to the sessions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/owned.h"
#include "framework/status.h"
#include "net/network_address.h"
#include "snmp/ber/raw_packet.h"
#include "snmp/session/session_util.h"
#include "snmp/session/socket_holder.h"
#include "transport/datagram_socket.h"

class ILusPdu;
class ILusSnmpTarget;
class ILusRawPacket;

class SessionChannel {
public:
    // Largest datagram taken as a message; a longer one is judged by the
    // caller (from anyone it is dropped, as the reply it fails the request).
    static constexpr std::size_t kMaxMessage = 2048;
    // Datagrams are read whole, so that an oversized one can still be told
    // apart from the reply by its header.
    static constexpr std::int32_t kReceiveBlock = 65535;

    static bool is_oversized(ILusRawPacket* raw) noexcept;

    // `sockets`: the holder lent by the handle (outliving the channel), or
    // null for one of the channel's own.
    explicit SessionChannel(CLusSocketHolder* sockets = nullptr) noexcept
        : m_sockets(sockets != nullptr ? sockets : &m_own) {}
    ~SessionChannel() { end_operation(); }
    SessionChannel(const SessionChannel&) = delete;
    SessionChannel& operator=(const SessionChannel&) = delete;

    // A new socket bound to `port` (0: any) of this channel alone, never
    // given to the holder (broadcast is switched on on it).
    std::int32_t open_channel(std::int32_t protocol, std::uint16_t port) noexcept;
    // Keeps the current socket when it was opened for the same protocol and
    // port, else takes the holder's. A reply left over from an earlier
    // exchange that arrives on the kept socket carries another request id and
    // is dropped.
    std::int32_t reuse_channel(std::int32_t protocol, std::uint16_t port) noexcept;
    // Drops the socket (after a socket error, or one with broadcast on), so
    // the next exchange starts on a fresh one.
    void close_channel() noexcept { m_socket.reset(); }
    // Gives the socket back to the holder for the next operation (one of the
    // channel's own is closed).
    void end_operation() noexcept;
    // The current socket, or null.
    DataGramSocket* socket() const noexcept { return m_socket.get(); }

    // Gives the PDU a new request id and encodes it for the target. On failure
    // null and the encoder's status; *encoded gets the count of bindings
    // written completely (from the end of the list) in every case.
    ILusRawPacket* encode_request(ILusPdu* pdu, ILusSnmpTarget* target, std::int32_t* status,
                                  std::int32_t* encoded) noexcept;
    std::int32_t send_raw(ILusRawPacket* raw, const ILucNetworkAddress* destination) noexcept;
    std::int32_t send_bytes(const void* bytes, std::size_t length, const ILucNetworkAddress* destination) noexcept;
    // One datagram (whole, up to kReceiveBlock bytes) within timeout_ms;
    // *source gets the sender (caller owns).
    ILusRawPacket* receive_raw(std::int32_t timeout_ms, ILucNetworkAddress** source,
                               std::int32_t* status) noexcept;
    std::int32_t decode_response(ILusRawPacket* raw, ILusPdu* pdu, ILusSnmpTarget* target) noexcept;

    // Reads datagrams for up to timeout_ms, handing each with its sender to
    // on_reply(reply, source) until that returns true. The handler may take
    // the sender over. kOk when the handler ends the wait or the time runs
    // out between datagrams, else the failing receive status (time-out
    // included).
    template <class OnReply>
    std::int32_t receive_for(std::int32_t timeout_ms, OnReply on_reply) {
        std::int64_t remaining = timeout_ms;
        std::int64_t t0 = lus_session::tick_ms();
        while (remaining > 0) {
            ILucNetworkAddress* sender = nullptr;
            std::int32_t status = luc::kOk;
            luc::Owned<ILusRawPacket> reply(receive_raw(static_cast<std::int32_t>(remaining), &sender, &status));
            luc::Owned<ILucNetworkAddress> source(sender);
            if (status != luc::kOk) return status;
            if (on_reply(reply.get(), source)) break;
            const std::int64_t now = lus_session::tick_ms();
            remaining -= now - t0;
            t0 = now;
        }
        return luc::kOk;
    }

private:
    CLusSocketHolder m_own;
    CLusSocketHolder* m_sockets;
    luc::Owned<DataGramSocket> m_socket;
    std::int32_t m_protocol = 0;
    std::uint16_t m_port = 0;
    bool m_private = false;  // opened by open_channel
};
