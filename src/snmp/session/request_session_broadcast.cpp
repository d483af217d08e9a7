/*
 * Sends one request to a broadcast or group address and gathers the replies, keeping one packet
 * per sender address. The packet overload unwraps to the PDU overload, which opens a socket for
 * this call, runs collect on it and drops it again whether or not collect succeeded. collect
 * encodes the request once, so all tries carry the same request id, then passes each datagram
 * through a size check, a source check and a search for a known sender before add_reply decodes
 * it. The reply list stays with collect until the end: the caller's *list is written on success
 * and left untouched on failure.
 */
#include <cstring>

#include "framework/log.h"
#include "framework/owned.h"
#include "framework/status.h"
#include "snmp/ber/raw_packet.h"
#include "snmp/model/packet.h"
#include "snmp/model/packet_list.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"
#include "snmp/session/request_session_impl.h"
#include "snmp/session/session_util.h"

using lus_session::text_of;

bool lus_is_acceptable_source(const ILucNetworkAddress* destination, const ILucNetworkAddress* source) {
    if (destination == nullptr || source == nullptr) return false;
    const auto protocol = destination->get_protocol();
    if (protocol == ILucNetworkAddress::PROTOCOL_UDP || protocol == ILucNetworkAddress::PROTOCOL_UDP6) return true;
    // IPX: the first eight characters are the network number.
    const char* addressed = text_of(destination);
    if (std::strncmp(addressed, "00000000", 8) == 0) return true;
    const char* answered = text_of(source);
    // The length test matters because strncmp stops at a common terminator: two texts that are
    // both empty or equally short would otherwise count as the same network.
    return std::strlen(addressed) >= 8 && std::strncmp(addressed, answered, 8) == 0;
}

std::int32_t CLusRequestSession::send_broad_cast_sync(ILusSnmpPacket* packet, ILusSnmpPacketList** list) {
    if (packet == nullptr) return luc::kInvalidArg;
    return lus_session::on_packet(packet, [this, list](ILusPdu* pdu, ILusSnmpTarget* target) {
        return send_broad_cast_sync(pdu, target, list);
    });
}

// The null checks come before the socket is opened; collect relies on them and writes *list
// without a test of its own.
std::int32_t CLusRequestSession::send_broad_cast_sync(ILusPdu* pdu, ILusSnmpTarget* target,
                                                      ILusSnmpPacketList** list) {
    CLucTraceScope trace(luc_snmp_log().session(), "RequestSession::send_broad_cast_sync");
    if (pdu == nullptr || target == nullptr || list == nullptr) return luc::kInvalidArg;
    const ILucNetworkAddress* destination = target->get_address();
    if (destination == nullptr) return luc::kInvalidArg;

    // A socket of its own, dropped afterwards: broadcast stays off on the
    // socket the unicast exchanges reuse.
    std::int32_t status = m_channel.open_channel(destination->get_protocol(), target->get_port());
    // Each step runs only while status is still kOk, so the first failure is the one returned and
    // socket() is not used after a failed open.
    if (status == luc::kOk) status = m_channel.socket()->set_broadcast(true);
    if (status == luc::kOk) status = collect(pdu, target, list);
    // This leaves the channel marked as private with no socket; the next open_channel or
    // reuse_channel goes through end_operation, which clears the mark.
    m_channel.close_channel();
    return status;
}

// Sends the encoded request up to retries + 1 times and listens for the full time-out after each
// send. An empty list with kOk is a valid result: it means that nobody answered.
std::int32_t CLusRequestSession::collect(ILusPdu* pdu, ILusSnmpTarget* target, ILusSnmpPacketList** list) {
    const ILucNetworkAddress* destination = target->get_address();
    std::int32_t status = luc::kOk;

    // A broadcast request is never split: -211 goes back to the caller.
    luc::Owned<ILusRawPacket> raw(m_channel.encode_request(pdu, target, &status, nullptr));
    if (raw == nullptr) return status;
    luc::Owned<ILusSnmpPacketList> replies(lus_create_packet_list(&status));
    if (replies == nullptr) return status;

    const std::int32_t timeout = target->get_timeout();
    const std::int32_t retries = target->get_retries();
    luc_log("snmp", LOG_INFO, "broad cast: timeout= %d, retries=%d, destination=%s", timeout, retries,
            text_of(destination));

    // Retries below -1 behave as -1 (nothing sent). Without a time-out there
    // is no listening, so one send is all a collection can do.
    std::int64_t tries = retries < -1 ? 0 : static_cast<std::int64_t>(retries) + 1;
    // With retries 2 and a time-out of 1000 ms there are three tries and about three seconds of
    // listening; with retries 2 and time-out 0 there is one send; with retries -1 there is none.
    // The 64-bit count keeps the + 1 from overflowing at the largest retries value.
    if (timeout <= 0 && tries > 1) tries = 1;

    status = luc::kOk;
    bool failed = false;
    for (std::int64_t attempt = 0; !failed && attempt < tries; ++attempt) {
        luc_log("snmp", LOG_DEBUG, "broad cast: try %d.", static_cast<int>(attempt));
        status = m_channel.send_raw(raw.get(), destination);
        if (status != luc::kOk) {
            failed = true;
            break;
        }
        // The handler ends the wait only on failure, so a try that already has answers still
        // listens to its end and slower agents get in.
        const std::int32_t received = m_channel.receive_for(
            timeout, [&](ILusRawPacket* reply, luc::Owned<ILucNetworkAddress>& source) {
                if (SessionChannel::is_oversized(reply)) {
                    // One datagram from anyone must not cost the devices found.
                    luc_log("snmp", LOG_ERROR, "broad cast: drop datagram of %zu bytes from %s:%u.",
                            reply->content_length(), text_of(source.get()),
                            static_cast<unsigned>(source->get_port()));
                } else if (lus_is_acceptable_source(destination, source.get())) {
                    bool is_new = false;
                    // Looked up before decoding, so repeated answers provoked by the retries are
                    // dropped cheaply. A sender whose reply failed to decode is not in the list,
                    // and its answer to a later try gets another chance.
                    status = search_new_packet(replies.get(), source.get(), &is_new);
                    if (status != luc::kOk) {
                        luc_log("snmp", LOG_ERROR,
                                "[RequestSession::send_broad_cast_sync] fail search_new_packet().");
                        failed = true;
                    } else if (is_new) {
                        luc_log("snmp", LOG_DEBUG, "broad cast: receive from new address:%s", text_of(source.get()));
                        const std::int32_t added = add_reply(replies.get(), reply, source.get(), target);
                        if (added == luc::kNoMemory) {
                            status = added;
                            failed = true;
                        } else if (added != luc::kOk) {
                            // One agent's bad reply must not cost the agents already found.
                            luc_log("snmp", LOG_ERROR, "broad cast: drop reply from %s, error=%d.",
                                    text_of(source.get()), added);
                        }
                    }
                }
                // When this stops the wait, receive_for returns kOk, so the reason travels in
                // status and failed, and the check of received below does not overwrite it.
                return failed;
            });
        // A time-out ends this try only.
        if (received != luc::kOk && received != luc::kSocketTimeout) {
            status = received;
            failed = true;
        }
    }

    if (!failed) {
        *list = replies.release();
        return luc::kOk;
    }
    // Packets collected so far are released with replies; no partial list is handed out.
    luc_log("snmp", LOG_ERROR, "broad cast: error=%d.", status);
    return status;
}

// Walks the list and compares addresses. *is_new starts as true and stays so when no iterator can
// be had, so the caller must look at the status first.
std::int32_t CLusRequestSession::search_new_packet(ILusSnmpPacketList* list, const ILucNetworkAddress* source,
                                                   bool* is_new) {
    *is_new = true;
    std::int32_t status = luc::kOk;
    ILusListIterator* it = list->begin(&status);
    if (it == nullptr) return status;
    for (ILusSnmpPacket* packet = list->get(it); packet != nullptr; list->advance(it), packet = list->get(it)) {
        const ILusSnmpTarget* known = packet->get_target();
        const ILucNetworkAddress* address = known != nullptr ? known->get_address() : nullptr;
        if (address != nullptr && address->equals(source)) {
            *is_new = false;
            break;
        }
    }
    // Reached both after a match and at the end of the list, so the iterator is given back either
    // way.
    list->release_iterator(it);
    return luc::kOk;
}

// Decodes into a new PDU and a new target of the request's kind, which keeps the request's own
// objects unchanged for the following replies. The caller keeps ownership of raw and source.
std::int32_t CLusRequestSession::add_reply(ILusSnmpPacketList* list, ILusRawPacket* raw,
                                           const ILucNetworkAddress* source, ILusSnmpTarget* request_target) {
    std::int32_t status = luc::kOk;
    luc::Owned<ILusSnmpTarget> target(lus_create_target(request_target->get_kind(), &status));
    if (target == nullptr) return status;
    luc::Owned<ILusPdu> pdu(lus_create_pdu(&status));
    // When the PDU could not be made, packet stays null as well and status still holds the reason,
    // so one test covers both.
    luc::Owned<ILusSnmpPacket> packet(pdu != nullptr ? lus_create_packet(&status) : nullptr);
    if (packet == nullptr) return status;
    status = m_channel.decode_response(raw, pdu.get(), target.get());
    if (status == luc::kOk) status = target->set_address(source);
    if (status != luc::kOk) return status;
    // PDU and target are handed to the packet here, so the failure return below has only the
    // packet left to drop.
    packet->set_pdu(pdu.release());
    packet->set_target(target.release());
    // A reply that cannot be kept must not vanish silently: the caller learns
    // that the collection is incomplete.
    status = list->push_back(packet.get());
    if (status != luc::kOk) {
        luc_log("snmp", LOG_ERROR, "broad cast: no room for the reply from %s.", text_of(source));
        return status;
    }
    // Given up only after push_back succeeded: earlier, a refused packet would leak; without it,
    // the packet in the list would be released on return.
    packet.release();
    return luc::kOk;
}
