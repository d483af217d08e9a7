// One SNMPv3 request on the library's own socket (the session channel): the
// engine found by a probe when it is not known, the request sent and sent
// again on time-out, and every datagram checked in the order that costs
// least: its sender and message id without the engine lock, then Net-SNMP's
// USM under it (v3_message.h). The wait for a datagram holds no lock.
#pragma once

#include <cstdint>

#include "framework/owned.h"
#include "net/network_address.h"
#include "snmp/model/packet_list.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"
#include "snmp/session/session_channel.h"
#include "snmp/session/v3_message.h"

class SnmpV3Request;
struct snmp_pdu;

class CLusV3Exchange {
public:
    // `channel` is lent for the exchange's life.
    explicit CLusV3Exchange(SessionChannel* channel) : m_channel(channel) {}
    ~CLusV3Exchange();
    CLusV3Exchange(const CLusV3Exchange&) = delete;
    CLusV3Exchange& operator=(const CLusV3Exchange&) = delete;

    // Takes the user, the time-out, the retries and the destination from
    // `target` (lent for the exchange's life) and builds the request from
    // `pdu`. -5 for a target that is not an SNMPv3 target or a value kind
    // SNMPv3 requests do not carry; -2 for another version, an unknown level
    // or protocol, an address missing or of no known transport, a binding
    // without OID or value.
    std::int32_t prepare(ILusSnmpTarget* target, ILusPdu* pdu);
    // The peer as known so far (the engine from the cache goes in here).
    SLusV3Peer& peer() { return m_peer; }
    // The engine ID the target names, if any, taken as the peer's engine
    // (its clock is learned from the agent's first answer). False when the
    // target names none.
    bool use_targets_engine();
    // Finds the peer's engine with a probe. 0, -203 (no engine answered),
    // socket errors.
    std::int32_t discover();
    // The user's keys for the peer's engine, from the target's pass phrases.
    std::int32_t make_keys();
    // Sends the request and writes the reply into `pdu` and the target. With
    // `stale` given, the wait ends at the first answer from the peer that
    // speaks for another engine or clock than the one held (an unknown
    // engine, user or digest, a time outside the window): *stale is set and
    // the result is -214.
    std::int32_t request(ILusPdu* pdu, bool* stale);

    // Broadcast discovery: the probe goes to the target's (broadcast or
    // multicast) address on a socket of its own with broadcast on, and every
    // engine that answers until the last time-out is appended to `collector`
    // (a packet per engine whose target holds only its address, port and
    // engine ID). 0 also when none answered.
    std::int32_t collect_engines(ILusSnmpPacketList* collector);

private:
    enum class Step { Wait, Done, Resend };

    template <class Judge>
    std::int32_t run(struct snmp_pdu* message, bool discovering, bool broadcast, Judge judge);
    std::int32_t send_message(struct snmp_pdu* message, std::int32_t* msg_id, luc::Owned<ILusRawPacket>* raw);
    // An engine-ID probe built into `probe`.
    static std::int32_t build_probe(SnmpV3Request* probe);
    bool answers(const struct snmp_pdu* reply, const struct snmp_pdu* request) const;

    SessionChannel* m_channel;
    ILusSnmpTarget* m_target = nullptr;
    luc::Owned<ILucNetworkAddress> m_destination;
    SLusV3Peer m_peer;
    struct snmp_pdu* m_request = nullptr;
};

namespace NLusV3Engine {

// Waits that ended at a stale engine's answer (for checks).
std::uint64_t stale_waits();

}  // namespace NLusV3Engine
