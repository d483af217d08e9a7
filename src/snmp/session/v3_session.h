// Seam to the SNMPv3 (User-based Security Model) session: the dispatcher
// hands SNMPv3 targets to the session this factory makes.
#pragma once

#include <cstdint>

#include "snmp/session/session.h"

class CLusV3Cache;
class CLusSocketHolder;

// A new SNMPv3 session; null and -3 when memory runs out. With a cache (the
// open device's, outliving the session), engines and keys found once are used
// again by the later requests. With `sockets` (the handle's, outliving the
// session) its exchanges use the holder's socket, else one of its own.
ILusSession* lus_create_v3_request_session(std::int32_t* status = nullptr, CLusV3Cache* cache = nullptr,
                                           CLusSocketHolder* sockets = nullptr);

// Counts since the process started, for checks: SNMPv3 requests sent, and
// those of them sent without a cached engine (these make their keys and,
// unless the target names the engine, probe it first).
std::uint64_t lus_v3_requests_sent();
std::uint64_t lus_v3_requests_discovering();
