/*
 * Translates the caller's protocol numbers into transport numbers and picks the agent port; caller
 * value 5 becomes transport 4, while a caller value of 4 is refused.
 */
#include "api/zil_protocol.h"

bool zil_map_protocol(std::int32_t caller_protocol, std::int32_t* transport) {
    std::int32_t mapped = 0;
    switch (caller_protocol) {
    case 1: mapped = kZilTransportUdp; break;
    case 2: mapped = kZilTransportIpx; break;
    case 3: mapped = kZilTransportNone; break;
    case 5: mapped = kZilTransportUdp6; break;
    default: return false;
    }
    if (transport != nullptr) *transport = mapped;
    return true;
}

std::uint16_t zil_transport_port(std::int32_t transport) {
    return transport == kZilTransportIpx ? 36879 : 161;
}
