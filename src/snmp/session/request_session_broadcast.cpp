#include <cstring>

#include "framework/log.h"
#include "framework/status.h"
#include "snmp/ber/raw_packet.h"
#include "snmp/model/packet.h"
#include "snmp/model/packet_list.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"
#include "snmp/session/request_session_impl.h"
#include "snmp/session/session_util.h"

using lus_session::text_of;
using lus_session::tick_ms;

bool lus_is_acceptable_source(const ILucNetworkAddress* destination, const ILucNetworkAddress* source) {
    if (destination == nullptr || source == nullptr) return false;
    const auto protocol = destination->get_protocol();
    if (protocol == ILucNetworkAddress::PROTOCOL_UDP || protocol == ILucNetworkAddress::PROTOCOL_UDP6) return true;
    // IPX: the first eight characters are the network number.
    const char* addressed = text_of(destination);
    if (std::strncmp(addressed, "00000000", 8) == 0) return true;
    const char* answered = text_of(source);
    return std::strlen(addressed) >= 8 && std::strncmp(addressed, answered, 8) == 0;
}

std::int32_t CLusRequestSession::send_broad_cast_sync(ILusSnmpPacket* packet, ILusSnmpPacketList** list) {
    if (packet == nullptr) return luc::kInvalidArg;
    ILusPdu* pdu = packet->take_pdu();
    ILusSnmpTarget* target = packet->take_target();
    const std::int32_t result = send_broad_cast_sync(pdu, target, list);
    packet->set_pdu(pdu);
    packet->set_target(target);
    return result;
}

std::int32_t CLusRequestSession::send_broad_cast_sync(ILusPdu* pdu, ILusSnmpTarget* target,
                                                      ILusSnmpPacketList** list) {
    CLucTraceScope trace(luc_snmp_log().session(), "RequestSession::send_broad_cast_sync");
    if (pdu == nullptr || target == nullptr || list == nullptr) return luc::kInvalidArg;
    const ILucNetworkAddress* destination = target->get_address();
    if (destination == nullptr) return luc::kInvalidArg;

    std::int32_t status = m_channel.open_channel(destination->get_protocol(), target->get_port());
    if (status != luc::kOk) return status;
    status = m_channel.socket()->set_broadcast(true);
    if (status != luc::kOk) return status;

    // A broadcast request is never split: -211 goes back to the caller.
    ILusRawPacket* raw = m_channel.encode_request(pdu, target, &status, nullptr);
    if (raw == nullptr) return status;
    ILusSnmpPacketList* replies = lus_create_packet_list(&status);
    if (replies == nullptr) {
        raw->release();
        return status;
    }

    const std::int32_t timeout = target->get_timeout();
    const std::int32_t retries = target->get_retries();
    luc_log("snmp", LOG_INFO, "broad cast: timeout= %d, retries=%d, destination=%s", timeout, retries,
            text_of(destination));

    // Retries below -1 behave as -1 (nothing sent). Without a time-out there
    // is no listening, so one send is all a collection can do.
    std::int64_t tries = retries < -1 ? 0 : static_cast<std::int64_t>(retries) + 1;
    if (timeout <= 0 && tries > 1) tries = 1;

    status = luc::kOk;
    bool failed = false;
    for (std::int64_t attempt = 0; !failed && attempt < tries; ++attempt) {
        luc_log("snmp", LOG_DEBUG, "broad cast: try %d.", static_cast<int>(attempt));
        status = m_channel.send_raw(raw, destination);
        if (status != luc::kOk) {
            failed = true;
            break;
        }
        std::int64_t remaining = timeout;
        std::int64_t t0 = tick_ms();
        while (remaining > 0) {
            ILucNetworkAddress* source = nullptr;
            ILusRawPacket* reply = m_channel.receive_raw(static_cast<std::int32_t>(remaining), &source, &status);
            if (status == luc::kSocketTimeout) break;
            if (status != luc::kOk) {
                failed = true;
                break;
            }
            if (SessionChannel::is_oversized(reply)) {
                // One datagram from anyone must not cost the devices found.
                luc_log("snmp", LOG_ERROR, "broad cast: drop datagram of %zu bytes from %s:%u.",
                        reply->content_length(), text_of(source), static_cast<unsigned>(source->get_port()));
            } else if (lus_is_acceptable_source(destination, source)) {
                bool is_new = false;
                status = search_new_packet(replies, source, &is_new);
                if (status != luc::kOk) {
                    luc_log("snmp", LOG_ERROR, "[RequestSession::send_broad_cast_sync] fail search_new_packet().");
                    failed = true;
                } else if (is_new) {
                    luc_log("snmp", LOG_DEBUG, "broad cast: receive from new address:%s", text_of(source));
                    const std::int32_t added = add_reply(replies, reply, source, target);
                    if (added == luc::kNoMemory) {
                        status = added;
                        failed = true;
                    } else if (added != luc::kOk) {
                        // One agent's bad reply must not cost the agents already found.
                        luc_log("snmp", LOG_ERROR, "broad cast: drop reply from %s, error=%d.", text_of(source),
                                added);
                    }
                }
            }
            reply->release();
            if (source != nullptr) source->release();
            if (failed) break;
            const std::int64_t now = tick_ms();
            remaining -= now - t0;
            t0 = now;
        }
    }
    raw->release();

    if (!failed) {
        *list = replies;
        return luc::kOk;
    }
    luc_log("snmp", LOG_ERROR, "broad cast: error=%d.", status);
    replies->release();
    return status;
}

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
    list->release_iterator(it);
    return luc::kOk;
}

std::int32_t CLusRequestSession::add_reply(ILusSnmpPacketList* list, ILusRawPacket* raw,
                                           const ILucNetworkAddress* source, ILusSnmpTarget* request_target) {
    std::int32_t status = luc::kOk;
    ILusSnmpTarget* target = lus_create_target(request_target->get_kind(), &status);
    if (target == nullptr) return status;
    ILusPdu* pdu = lus_create_pdu(&status);
    ILusSnmpPacket* packet = pdu != nullptr ? lus_create_packet(&status) : nullptr;
    if (packet != nullptr) {
        status = m_channel.decode_response(raw, pdu, target);
        if (status == luc::kOk) status = target->set_address(source);
    }
    if (packet == nullptr || status != luc::kOk) {
        if (packet != nullptr) packet->release();
        if (pdu != nullptr) pdu->release();
        target->release();
        return status;
    }
    packet->set_pdu(pdu);
    packet->set_target(target);
    // A reply that cannot be kept must not vanish silently: the caller learns
    // that the collection is incomplete.
    status = list->push_back(packet);
    if (status != luc::kOk) {
        luc_log("snmp", LOG_ERROR, "broad cast: no room for the reply from %s.", text_of(source));
        packet->release();
    }
    return status;
}
