// The SNMPv1/v2c session: one request with retries and request-id matching,
// broadcast and multicast collection, and splitting of requests that are too
// big. Created by the session dispatcher for community targets.
#pragma once

#include <cstdint>

#include "net/network_address.h"
#include "snmp/session/session.h"

class CLusSocketHolder;

// A new request session with a closed channel; null and -3 when memory runs
// out. With `sockets` (the handle's, outliving the session) its exchanges
// use the holder's socket, else one of the session's own.
ILusSession* lus_create_request_session(std::int32_t* status = nullptr, CLusSocketHolder* sockets = nullptr);

// Whether a broadcast reply from `source` counts for a request sent to
// `destination`: always for UDP; for IPX only from the network that was
// addressed, or from any network when network 00000000 was addressed.
bool lus_is_acceptable_source(const ILucNetworkAddress* destination, const ILucNetworkAddress* source);
