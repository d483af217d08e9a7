// The Net-SNMP engine behind the SNMPv3 session.
//
// Net-SNMP keeps its users, engine IDs and time windows in process-wide
// lists. The session uses it only to build and secure messages and to parse
// and check them (v3_message.h); the datagrams travel on the library's own
// sockets. One process-wide lock is held while Net-SNMP itself runs, never
// across a network wait: threads build and parse one after the other and
// wait for their datagrams at the same time. The engine is initialised once
// per process (without configuration files, environment, MIB files or
// persistent state), and its USM state (users, localised keys, engine IDs,
// time windows) is emptied when the lock is taken and again before it is
// released, so nothing of one thread's peers stays in Net-SNMP for another.
#pragma once

#include <cstdint>

namespace NLusV3Engine {

// Takes the engine lock for a call into Net-SNMP: loads the socket library
// (its failure is returned) and initialises Net-SNMP on first use, and
// empties its USM state. The lock is taken even on failure; every call must
// be balanced by shutdown(). Nested calls on one thread only count.
std::int32_t setup();
// Empties the USM state and releases the engine lock.
void shutdown();
// Empties the USM state (the caller holds the lock).
void forget();

// Counts of the engine's USM state, for checks: users known and engine time
// entries for `engine_id` (0 or 1).
std::int32_t user_count();
std::int32_t time_entries(const void* engine_id, std::size_t length);

}  // namespace NLusV3Engine

// The engine lock for the lifetime of a scope: Net-SNMP may run inside it.
class CLusV3EngineScope {
public:
    CLusV3EngineScope() : m_status(NLusV3Engine::setup()) {}
    ~CLusV3EngineScope() { NLusV3Engine::shutdown(); }
    CLusV3EngineScope(const CLusV3EngineScope&) = delete;
    CLusV3EngineScope& operator=(const CLusV3EngineScope&) = delete;
    std::int32_t status() const { return m_status; }

private:
    std::int32_t m_status;
};
