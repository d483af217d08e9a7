// The one way the request components reach the network: a session runs a
// request (or a broadcast collection) for a PDU and a target. Community
// targets go to the request session, SNMPv3 targets to the SNMPv3 session;
// the dispatcher picks between them.
#pragma once

#include <cstdint>

class ILusPdu;
class ILusSnmpTarget;
class ILusSnmpPacket;
class ILusSnmpPacketList;

class ILusSession {
public:
    virtual void release() = 0;
    // The reply is written back into the PDU; the target's address becomes
    // the address the reply came from.
    virtual std::int32_t send_sync(ILusPdu* pdu, ILusSnmpTarget* target) = 0;
    // The same on the packet's PDU and target.
    virtual std::int32_t send_sync(ILusSnmpPacket* packet) = 0;
    // Broadcast on the packet's PDU and target.
    virtual std::int32_t send_broad_cast_sync(ILusSnmpPacket* packet, ILusSnmpPacketList** list) = 0;
    // Broadcast; on success *list is a new list (owned by the caller) with
    // one packet per answering agent.
    virtual std::int32_t send_broad_cast_sync(ILusPdu* pdu, ILusSnmpTarget* target,
                                              ILusSnmpPacketList** list) = 0;

protected:
    virtual ~ILusSession() = default;
};
