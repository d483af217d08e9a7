// Small helpers shared by the session sources.
#pragma once

#include <chrono>
#include <cstdint>

#include "net/network_address.h"
#include "snmp/model/packet.h"

namespace lus_session {

// The millisecond tick count that time-outs are measured with.
inline std::int64_t tick_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Address text for log lines; never null.
inline const char* text_of(const ILucNetworkAddress* address) {
    const char* text = address != nullptr ? address->get_address_text() : nullptr;
    return text != nullptr ? text : "";
}

// Whether a datagram from `source` comes from the peer asked: the same
// address (canonical text, IPv6 scope included) and the same port, as a
// connected socket would see it. `same_peer` is the socket's binary
// comparison of the two (1 same, 0 not, -1 compare the texts).
inline bool from_peer(std::int32_t same_peer, const ILucNetworkAddress* destination,
                      const ILucNetworkAddress* source) {
    return destination != nullptr && source != nullptr &&
           (same_peer >= 0 ? same_peer == 1
                           : destination->equals(source) && source->get_port() == destination->get_port());
}

// Runs run(pdu, target) on the PDU and target the packet holds, taken out
// for the call and put back afterwards.
template <class Run>
std::int32_t on_packet(ILusSnmpPacket* packet, Run run) {
    ILusPdu* pdu = packet->take_pdu();
    ILusSnmpTarget* target = packet->take_target();
    const std::int32_t result = run(pdu, target);
    packet->set_pdu(pdu);
    packet->set_target(target);
    return result;
}

}  // namespace lus_session
