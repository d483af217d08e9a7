// Caller protocol numbers and their transport numbers (the network address
// protocols: 1 UDP over IPv4, 2 IPX, 3 served by no transport, 4 UDP over IPv6).
#pragma once

#include <cstdint>

enum : std::int32_t {
    kZilTransportUdp = 1,
    kZilTransportIpx = 2,
    kZilTransportNone = 3,
    kZilTransportUdp6 = 4,
};

// Maps caller protocols 1, 2, 3, 5 onto 1, 2, 3, 4. Any other value → false
// and `*transport` is left alone.
bool zil_map_protocol(std::int32_t caller_protocol, std::int32_t* transport);

// Well-known agent port of a transport: 161 for UDP, 36879 for IPX.
std::uint16_t zil_transport_port(std::int32_t transport);
