// Picks the session that speaks a request's target: the request session for
// SNMPv1/v2c community targets, the SNMPv3 session for USM targets. Each
// session is created on first need and kept for the dispatcher's life.
#pragma once

#include <cstdint>

#include "snmp/session/session.h"

// Same operations as ILusSession; a target whose kind and version match no
// session gets -2, a session that cannot be created -3.
class SessionDispatcher : public ILusSession {
protected:
    ~SessionDispatcher() override = default;
};

class CLusV3Cache;
class CLusSocketHolder;

// A dispatcher with no sessions; null and -3 when memory runs out. `cache`:
// the open device's SNMPv3 cache, or null. `sockets`: the handle's socket
// holder, which both sessions then use, or null (each session its own
// socket, closed with the dispatcher). Both are lent and outlive the
// dispatcher. Null ones are taken from the calling thread's
// CLusHandleScope, if any.
SessionDispatcher* create_session_dispatcher(std::int32_t* status = nullptr, CLusV3Cache* cache = nullptr,
                                             CLusSocketHolder* sockets = nullptr);
