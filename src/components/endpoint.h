// Which device to ask and how to reach it: the one value a request component
// is initialised with. The device objects fill it from what they keep (the
// status object from its opening, the option classes from their members),
// discovery from its destination, and it travels down to the sessions.
#pragma once

#include <cstdint>

#include "net/network_address.h"
#include "zil_options.h"  // LucV3Params

class CLusSocketHolder;
class CLusV3Cache;

struct LucEndpoint {
    const char* address = nullptr;  // address text of the transport, lent
    ILucNetworkAddress::EProtocol transport = ILucNetworkAddress::PROTOCOL_UDP;
    std::uint16_t port = 0;
    std::int32_t version = 0;         // 2 SNMPv3; any other value SNMPv1 with a community
    const char* community = nullptr;  // null: the component's own ("public" unless set)
    LucV3Params v3 = {};              // texts lent; used when version is 2
    std::int32_t timeout = 0;         // milliseconds per attempt
    std::int32_t retries = 0;         // further attempts after the first
    std::uint32_t max_message_size = 0;  // 0: the transport's cap
    // The handle's SNMPv3 engines and keys (owned by the handle), or null:
    // each request then finds the engine anew.
    CLusV3Cache* v3_cache = nullptr;
    // The handle's socket, reused across its requests (owned by the handle),
    // or null: each request component opens its own.
    CLusSocketHolder* sockets = nullptr;
};
