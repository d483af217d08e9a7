/*
 * Carries messages between a session and its datagram socket. The socket is either private, made
 * by open_channel, or borrowed from the holder by reuse_channel, and end_operation closes the one
 * and returns the other. An exchange first gets a socket, then uses encode_request, a send,
 * receive_raw and decode_response; sending or receiving without a socket gives kInvalidArg.
 */
#include "snmp/session/session_channel.h"

#include <cstdlib>

#include "framework/status.h"
#include "snmp/ber/raw_packet.h"
#include "snmp/ber/trans_stream.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"
#include "snmp/session/request_id.h"

// The limit itself still passes: 2048 bytes are accepted, 2049 are not. Null counts as not
// oversized.
bool SessionChannel::is_oversized(ILusRawPacket* raw) noexcept {
    return raw != nullptr && raw->content_length() > kMaxMessage;
}

std::int32_t SessionChannel::open_channel(std::int32_t protocol, std::uint16_t port) noexcept {
    // Has to come before m_protocol and m_port are overwritten, since a borrowed socket is
    // returned to the holder under the old values.
    end_operation();
    DataGramSocket* socket = nullptr;
    const std::int32_t status = port == 0 ? luc_create_datagram_socket(protocol, &socket)
                                          : luc_create_datagram_socket(protocol, port, &socket);
    m_socket.reset(socket);
    m_protocol = protocol;
    m_port = port;
    // Set after end_operation, which clears it. The mark keeps this socket from being put into the
    // holder or kept by reuse_channel.
    m_private = true;
    return status;
}

std::int32_t SessionChannel::reuse_channel(std::int32_t protocol, std::uint16_t port) noexcept {
    if (m_socket != nullptr && !m_private && m_protocol == protocol && m_port == port) return luc::kOk;
    end_operation();
    DataGramSocket* socket = nullptr;
    const std::int32_t status = m_sockets->take(protocol, port, &socket);
    m_socket.reset(socket);
    m_protocol = protocol;
    m_port = port;
    return status;
}

void SessionChannel::end_operation() noexcept {
    // release() empties m_socket, so the reset below then has nothing to close; a private socket
    // skips this line and is closed there. A second call does nothing.
    if (m_socket != nullptr && !m_private) m_sockets->put(m_socket.release(), m_protocol, m_port);
    m_socket.reset();
    m_private = false;
}

ILusRawPacket* SessionChannel::encode_request(ILusPdu* pdu, ILusSnmpTarget* target, std::int32_t* status,
                                              std::int32_t* encoded) noexcept {
    std::int32_t count = 0;
    std::int32_t result = luc::kOk;
    luc::Owned<ILusRawPacket> raw(lus_create_raw_packet(&result));
    if (raw != nullptr) {
        // The id changes with each encoding, not with each send: a caller that resends the same
        // raw packet repeats the id. The PDU keeps the new id even when encoding fails.
        pdu->set_request_id(static_cast<std::int32_t>(next_request_id()));
        result = NLusTransStream::encode(lus_get_stream_registry(), pdu, target, raw.get(), &count);
        // The incomplete message is dropped, but count survives and is still reported through
        // *encoded.
        if (result != luc::kOk) raw.reset();
    }
    if (encoded != nullptr) *encoded = count;
    luc::set_status(status, result);
    return raw.release();
}

std::int32_t SessionChannel::send_raw(ILusRawPacket* raw, const ILucNetworkAddress* destination) noexcept {
    if (m_socket == nullptr || raw == nullptr) return luc::kInvalidArg;
    return m_socket->send(raw->content_start(), static_cast<std::int32_t>(raw->content_length()), destination);
}

std::int32_t SessionChannel::send_bytes(const void* bytes, std::size_t length,
                                        const ILucNetworkAddress* destination) noexcept {
    if (m_socket == nullptr || bytes == nullptr) return luc::kInvalidArg;
    return m_socket->send(bytes, static_cast<std::int32_t>(length), destination);
}

ILusRawPacket* SessionChannel::receive_raw(std::int32_t timeout_ms, ILucNetworkAddress** source,
                                           std::int32_t* status) noexcept {
    *source = nullptr;
    if (m_socket == nullptr) {
        luc::set_status(status, luc::kInvalidArg);
        return nullptr;
    }
    auto* block = static_cast<std::uint8_t*>(std::malloc(kReceiveBlock));
    if (block == nullptr) {
        luc::set_status(status, luc::kNoMemory);
        return nullptr;
    }
    std::int32_t received = 0;
    ILucNetworkAddress* from = nullptr;
    std::int32_t result = m_socket->receive(block, kReceiveBlock, timeout_ms, &received, &from);
    // Owned from here on, so the failure returns release the sender; *source stays null until the
    // packet is complete.
    luc::Owned<ILucNetworkAddress> sender(from);
    // The count is used as a size for realloc and attach, so a value outside the block is turned
    // into a receive failure first.
    if (result == luc::kOk && (received < 0 || received > kReceiveBlock)) result = luc::kSocketReceiveFailed;
    // Shrink to the datagram; an empty datagram still needs a valid block.
    if (result == luc::kOk && received > 0) {
        // A failed realloc leaves the old block valid, and the packet then simply keeps the larger
        // one.
        if (auto* shrunk = static_cast<std::uint8_t*>(std::realloc(block, static_cast<std::size_t>(received))))
            block = shrunk;
    }
    luc::Owned<ILusRawPacket> raw(result == luc::kOk ? lus_create_raw_packet(&result) : nullptr);
    // Covers a failed receive and a failed packet creation alike; in both the block still belongs
    // to this method.
    if (raw == nullptr) {
        std::free(block);
        luc::set_status(status, result);
        return nullptr;
    }
    // The packet takes over the block, marked as coming from malloc, so it must not be freed here
    // any more.
    raw->attach(block, static_cast<std::size_t>(received), ILusRawPacket::OWNER_MALLOC);
    *source = sender.release();
    luc::set_status(status, luc::kOk);
    return raw.release();
}

std::int32_t SessionChannel::decode_response(ILusRawPacket* raw, ILusPdu* pdu, ILusSnmpTarget* target) noexcept {
    return NLusTransStream::decode(lus_get_stream_registry(), raw, pdu, target, -1);
}
