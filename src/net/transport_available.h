// Whether a transport is usable on this machine (behind ZilTransportAvailable).
#pragma once

#include <cstdint>

#include "net/network_address.h"

// protocol: an ILucNetworkAddress::EProtocol value (1, 2 and 4 are served;
// any other answers not available). Status 0 with *available set, -2 for a
// null out pointer, -3 when the adapter list cannot be allocated.
std::int32_t luc_transport_available(std::int32_t protocol, bool* available);
