// The concrete request session, shared by its three source files (single
// requests, broadcast collection, splitting). Internal to the sessions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "snmp/session/request_session.h"
#include "snmp/session/session_channel.h"

class ILusPdu;
class ILusRawPacket;
class ILusSnmpTarget;
class ILusSnmpPacket;
class ILusSnmpPacketList;

// Ordered fragments of a split request; owns its PDUs.
class CLusFragmentList {
public:
    static CLusFragmentList* create(std::size_t capacity, std::int32_t* status) noexcept;
    void release() noexcept;

    void append(ILusPdu* pdu) noexcept { m_items[m_count++] = pdu; }
    std::size_t count() const noexcept { return m_count; }
    ILusPdu* at(std::size_t index) const noexcept { return m_items[index]; }

private:
    CLusFragmentList() = default;
    ~CLusFragmentList();

    ILusPdu** m_items = nullptr;
    std::size_t m_count = 0;
};

class CLusRequestSession final : public ILusSession {
public:
    // `sockets`: the handle's socket holder, or null for the session's own socket.
    explicit CLusRequestSession(CLusSocketHolder* sockets = nullptr) noexcept : m_channel(sockets) {}

    void release() override;
    std::int32_t send_sync(ILusPdu* pdu, ILusSnmpTarget* target) override;
    std::int32_t send_sync(ILusSnmpPacket* packet) override;
    std::int32_t send_broad_cast_sync(ILusSnmpPacket* packet, ILusSnmpPacketList** list) override;
    std::int32_t send_broad_cast_sync(ILusPdu* pdu, ILusSnmpTarget* target, ILusSnmpPacketList** list) override;

    // One request with retries. Sets *fragments (left 0 otherwise) when the
    // request has to be split into that many fragments.
    std::int32_t _send_and_receive(ILusPdu* pdu, ILusSnmpTarget* target, std::int32_t* fragments);
    // 0 (answers this request), -210 (answers it with tooBig), -251 (from
    // another peer, for another request, or not a Response of the request's
    // version and community) or -3.
    std::int32_t check_received_raw_packet(ILusPdu* pdu, ILusSnmpTarget* target, ILusRawPacket* raw,
                                           const ILucNetworkAddress* source);
    // The same, with the socket's binary comparison of the sender and the
    // target's address already made (1 same, 0 not, -1 compare the texts).
    std::int32_t check_received_raw_packet(ILusPdu* pdu, ILusSnmpTarget* target, ILusRawPacket* raw,
                                           const ILucNetworkAddress* source, std::int32_t same_peer);

    // Splits, exchanges and merges back into `pdu`, to any depth.
    std::int32_t fragment_process(ILusPdu* pdu, ILusSnmpTarget* target, std::int32_t count);
    static CLusFragmentList* fragment_pdu(ILusPdu* pdu, std::int32_t count, std::int32_t* status);
    static std::int32_t merge_fragments(CLusFragmentList* list, ILusPdu* pdu);

private:
    ~CLusRequestSession() override = default;

    // The broadcast exchanges on the channel's broadcast socket.
    std::int32_t collect(ILusPdu* pdu, ILusSnmpTarget* target, ILusSnmpPacketList** list);
    std::int32_t search_new_packet(ILusSnmpPacketList* list, const ILucNetworkAddress* source, bool* is_new);
    std::int32_t add_reply(ILusSnmpPacketList* list, ILusRawPacket* raw, const ILucNetworkAddress* source,
                           ILusSnmpTarget* request_target);

    SessionChannel m_channel;
};
