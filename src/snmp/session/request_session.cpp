/*
 * Carries out one request and reply exchange over the session's channel, with retries, and splits
 * the request when it or its reply is too big. send_sync readies the channel, runs
 * _send_and_receive and, if that asks for fragments, lets fragment_process produce the result
 * instead. The request is encoded once; each datagram received is first judged by its header in
 * check_received_raw_packet, and only a matching one is decoded into the caller's PDU. The status
 * of that check decides whether to go on waiting, stop or split.
 */
#include <new>

#include "framework/log.h"
#include "framework/owned.h"
#include "framework/status.h"
#include "framework/stream_registry.h"
#include "snmp/ber/ber_status.h"
#include "snmp/ber/raw_packet.h"
#include "snmp/model/packet.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"
#include "snmp/session/request_session_impl.h"
#include "snmp/session/session_util.h"
#include "snmp/session/session_status.h"

using lus_session::text_of;

namespace {

// Fragments wanted after the encoder could write only `encoded` of `total`
// bindings. All fitted but the header did not: 2. None fitted: one binding
// per fragment, so every binding gets its own chance.
std::int32_t fragments_for_overflow(std::size_t total, std::int32_t encoded) {
    if (encoded < 0) encoded = 0;
    const auto k = static_cast<std::size_t>(encoded);
    if (k >= total) return 2;
    if (k == 0) return total < 2 ? 2 : static_cast<std::int32_t>(total);
    // Rounds up: if 3 of 10 bindings fitted, (10 + 3 - 1) / 3 gives 4 fragments. As k is below
    // total here, the answer is at least 2, and send_sync can keep 0 for "no split".
    return static_cast<std::int32_t>((total + k - 1) / k);
}

}  // namespace

ILusSession* lus_create_request_session(std::int32_t* status, CLusSocketHolder* sockets) {
    auto* session = new (std::nothrow) CLusRequestSession(sockets);
    luc::set_status(status, session != nullptr ? luc::kOk : luc::kNoMemory);
    return session;
}

void CLusRequestSession::release() { delete this; }

std::int32_t CLusRequestSession::send_sync(ILusPdu* pdu, ILusSnmpTarget* target) {
    if (pdu == nullptr || target == nullptr || target->get_address() == nullptr) return luc::kInvalidArg;
    // One socket for all the session's exchanges (retries, walk steps, fragments).
    std::int32_t result = m_channel.reuse_channel(target->get_address()->get_protocol(), target->get_port());
    if (result != luc::kOk) return result;
    std::int32_t fragments = 0;
    result = _send_and_receive(pdu, target, &fragments);
    // Nonzero after an encoder overflow or a too-big reply; the fragments' outcome then replaces
    // the error of the first try.
    if (fragments != 0) result = fragment_process(pdu, target, fragments);
    // Also reached after a failed exchange; only a channel that could not be readied returns
    // earlier.
    m_channel.end_operation();
    return result;
}

std::int32_t CLusRequestSession::send_sync(ILusSnmpPacket* packet) {
    if (packet == nullptr) return luc::kInvalidArg;
    return lus_session::on_packet(packet, [this](ILusPdu* pdu, ILusSnmpTarget* target) {
        return send_sync(pdu, target);
    });
}

// Writes `fragments` only when a split is wanted, so the caller sets it to 0 first. With a null
// pointer the caller gets just the status, kEncodeOverflow or kReplyTooBig.
std::int32_t CLusRequestSession::_send_and_receive(ILusPdu* pdu, ILusSnmpTarget* target, std::int32_t* fragments) {
    if (pdu == nullptr || target == nullptr) return luc::kInvalidArg;
    const ILucNetworkAddress* destination = target->get_address();
    if (destination == nullptr) return luc::kInvalidArg;

    std::int32_t result = luc::kOk;
    std::int32_t encoded = 0;
    // Encoded outside the loop: each attempt sends the same bytes with the same request id, so a
    // late reply to an earlier attempt can still be accepted.
    luc::Owned<ILusRawPacket> raw(m_channel.encode_request(pdu, target, &result, &encoded));
    if (raw == nullptr) {
        if (result == lus::kEncodeOverflow && fragments != nullptr) {
            const ILusVarBindList* list = pdu->get_varbind_list();
            *fragments = fragments_for_overflow(list != nullptr ? list->count() : 0, encoded);
        }
        return result;
    }

    const std::int32_t timeout = target->get_timeout();
    const std::int32_t retries = target->get_retries();
    luc_log("snmp", LOG_INFO, "_send_and_receive(): timeout= %d, retries=%d", timeout, retries);

    // Negative retries still make one attempt; a time-out of 0 or less cannot
    // accept any reply, so the request times out without waiting.
    const std::int64_t attempts = retries < 0 ? 1 : static_cast<std::int64_t>(retries) + 1;
    result = luc::kSocketTimeout;
    luc::Owned<ILucNetworkAddress> accepted;
    bool done = timeout <= 0;
    if (done) luc_log("snmp", LOG_ERROR, "_send_and_receive(): receive timeout.");

    // Retries of 3 give at most 4 sends. The count is 64 bits wide because retries + 1 would
    // overflow 32 bits at 2147483647. Only a receive time-out leads to another attempt.
    for (std::int64_t attempt = 0; !done && attempt < attempts; ++attempt) {
        luc_log("snmp", LOG_DEBUG, "_send_and_receive(): try %d, destination=%s", static_cast<int>(attempt),
                text_of(destination));
        const std::int32_t sent = m_channel.send_raw(raw.get(), destination);
        // A failed send is not retried; its status is returned and the channel closed.
        if (sent != luc::kOk) {
            result = sent;
            m_channel.close_channel();
            break;
        }
        // The callback answers whether the request is finished. A datagram that is not the reply
        // leaves done false, so a stray packet does not use up an attempt by itself.
        const std::int32_t received = m_channel.receive_for(
            timeout, [&](ILusRawPacket* reply, luc::Owned<ILucNetworkAddress>& source) {
                luc_log("snmp", LOG_DEBUG, "_send_and_receive(): receive from %s", text_of(destination));
                result = check_received_raw_packet(pdu, target, reply, source.get(),
                                                   m_channel.socket()->last_sender_is(destination));
                // Ends the request at once; otherwise the datagram would pass for a stray one and
                // the memory error would be lost in a later time-out.
                if (result == luc::kNoMemory) {
                    done = true;
                } else if (SessionChannel::is_oversized(reply)) {
                    // Too long to be taken; it ends the request only when it is
                    // the reply itself.
                    const bool own = result == luc::kOk || result == lus::kReplyTooBig;
                    luc_log("snmp", LOG_ERROR, "_send_and_receive(): datagram of %zu bytes from %s:%u%s.",
                            reply->content_length(), text_of(source.get()),
                            static_cast<unsigned>(source->get_port()), own ? "" : " dropped");
                    // An oversized datagram is never decoded. This branch stands before the
                    // kReplyTooBig one, so an oversized reply that reports too big fails the
                    // request and does not cause a split.
                    result = own ? std::int32_t{luc::kSocketReceiveFailed} : std::int32_t{lus::kOtherRequest};
                    done = own;
                } else if (result == lus::kReplyTooBig) {
                    luc_log("snmp", LOG_DEBUG, "_send_and_receive(): receive packet is too big.");
                    done = true;
                } else if (result == luc::kOk) {
                    result = m_channel.decode_response(reply, pdu, target);
                    // A body that cannot be parsed does not end the wait, as a proper reply may
                    // still come. Any other outcome of the decoding, good or bad, is final.
                    if (result != lus::kDecodeFormat) {
                        done = true;
                        // Kept beyond the callback because the target's address is set from it
                        // after the loop.
                        if (result == luc::kOk) accepted = std::move(source);
                    }
                }
                return done;
            });
        if (received == luc::kSocketTimeout) {
            luc_log("snmp", LOG_ERROR, "_send_and_receive(): receive timeout.");
            // Replaces whatever status a dropped datagram left behind; done stays false, so the
            // next attempt follows if one remains.
            result = received;
        } else if (received != luc::kOk) {
            luc_log("snmp", LOG_ERROR, "_send_and_receive(): error=%d.", received);
            result = received;
            done = true;
            m_channel.close_channel();
        }
    }

    // The result is kOk only after a reply was decoded, so accepted has been filled by then.
    // `destination` is borrowed from the target, which is why the target's address is left alone
    // until the loop is over.
    if (result == luc::kOk) result = target->set_address(accepted.get());
    // A too-big reply does not say how many bindings would have fitted, so the request is simply
    // cut in two.
    if (result == lus::kReplyTooBig && fragments != nullptr) *fragments = 2;
    return result;
}

std::int32_t CLusRequestSession::check_received_raw_packet(ILusPdu* pdu, ILusSnmpTarget* target, ILusRawPacket* raw,
                                                          const ILucNetworkAddress* source) {
    // Passes -1 where the receive loop passes the socket's last_sender_is answer.
    return check_received_raw_packet(pdu, target, raw, source, -1);
}

// Sorts a datagram by sender, then header, request id, and last type, version and target.
// kOtherRequest means it is not ours and the wait goes on; kOk and kReplyTooBig mean it is the
// reply. The caller's PDU and target are only compared, not changed.
std::int32_t CLusRequestSession::check_received_raw_packet(ILusPdu* pdu, ILusSnmpTarget* target, ILusRawPacket* raw,
                                                          const ILucNetworkAddress* source, std::int32_t same_peer) {
    // Only the peer asked answers.
    if (!lus_session::from_peer(same_peer, target->get_address(), source)) {
        luc_log("snmp", LOG_DEBUG, "[RequestSession::check_received_raw_packet] datagram from another peer %s:%u.",
                text_of(source), static_cast<unsigned>(source != nullptr ? source->get_port() : 0));
        return lus::kOtherRequest;
    }
    // The header only; a datagram whose header cannot be read belongs to
    // nobody we wait for.
    std::int32_t status = luc::kOk;
    luc::Owned<ILusSnmpPacket> packet(lus_create_packet(&status));
    luc::Owned<ILusPdu> header(packet != nullptr ? lus_create_pdu(&status) : nullptr);
    luc::Owned<ILusSnmpTarget> sender(header != nullptr ? lus_create_target(target->get_kind(), &status) : nullptr);
    // Each object is made only if the one before it exists, so a null sender stands for a failure
    // of any of the three.
    if (sender == nullptr) return status != luc::kOk ? status : std::int32_t{luc::kNoMemory};
    packet->set_pdu(header.get());
    packet->set_target(sender.get());
    status = lus_get_stream_registry()->decode_packet(raw, packet.get(), target->get_kind(), true);
    // header and sender stay owned by this function; they are taken back out before any return, a
    // failed decode included, so the packet no longer holds them when the locals are destroyed.
    packet->take_pdu();
    packet->take_target();
    if (status != luc::kOk) return lus::kOtherRequest;
    // The channel is reused between exchanges, so a late answer to an earlier request can arrive
    // from the right peer; its id gives it away.
    if (header->get_request_id() != pdu->get_request_id()) {
        luc_log("snmp", LOG_DEBUG,
                "[RequestSession::check_received_raw_packet] request id not match. sended packet[%ud]:received "
                "packet[%ud].",
                static_cast<unsigned>(pdu->get_request_id()), static_cast<unsigned>(header->get_request_id()));
        return lus::kOtherRequest;
    }
    // A reply carries the request's version and community and is a Response.
    if (header->get_type() != ILusPdu::PDU_RESPONSE || sender->get_version() != target->get_version() ||
        !sender->equals(target)) {
        luc_log("snmp", LOG_DEBUG,
                "[RequestSession::check_received_raw_packet] not a response to this request (pdu type %d, version "
                "%d).",
                static_cast<int>(header->get_type()), static_cast<int>(sender->get_version()));
        return lus::kOtherRequest;
    }
    // Only error status 1 is singled out. A reply with another error status still gives kOk and is
    // decoded like a good one.
    return header->get_error_status() == 1 ? std::int32_t{lus::kReplyTooBig} : std::int32_t{luc::kOk};
}
