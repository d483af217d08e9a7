// Mapping between address protocols and the platform's socket families.
#pragma once

#include "net/network_address.h"
#include "net/platform.h"

// Compares with the platform's constants, not literal numbers, because they differ: IPX is 4 on
// POSIX and 6 on Windows. An unmatched family gives PROTOCOL_NONE.
inline ILucNetworkAddress::EProtocol luc_protocol_from_family(int family) {
    if (family == NLucPlatform::kFamilyInet) return ILucNetworkAddress::PROTOCOL_UDP;
    if (family == NLucPlatform::kFamilyIpx) return ILucNetworkAddress::PROTOCOL_IPX;
    if (family == NLucPlatform::kFamilyInet6) return ILucNetworkAddress::PROTOCOL_UDP6;
    return ILucNetworkAddress::PROTOCOL_NONE;
}
