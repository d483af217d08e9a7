// The Net-SNMP engine behind the SNMPv3 session.
//
// Net-SNMP keeps its users, engine IDs and time windows in process-wide
// lists. The session uses it only to build and secure messages and to parse
// and check them (v3_message.h); the datagrams travel on the library's own
// sockets. One process-wide lock is held while Net-SNMP itself runs, never
// across a network wait: threads build and parse one after the other and
// wait for their datagrams at the same time. The engine is initialised once
// per process (without configuration files, environment, MIB files or
// persistent state). Its users and their localised keys are emptied when the
// lock is taken and again before it is released. Its engine-time list holds
// at most the one clock the message engine left there, which that code
// replaces before Net-SNMP runs for any other peer (v3_message.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace NLusV3Engine {

// Takes the engine lock for a call into Net-SNMP: loads the socket library
// (its failure is returned) and initialises Net-SNMP on first use, and
// empties its users. The lock is taken even on failure; every call must be
// balanced by shutdown(). Nested calls on one thread only count.
std::int32_t setup();
// Empties the users and releases the engine lock.
void shutdown();
// Empties the engine-time list (the caller holds the lock).
void forget_times();
// How many times the engine-time list was emptied (the caller holds the
// lock): what was put into the list is there while this stays the same.
std::uint64_t times_epoch();

// Counts of the engine's USM state, for checks: users known and engine time
// entries for `engine_id` (0 or 1).
std::int32_t user_count();
std::int32_t time_entries(const void* engine_id, std::size_t length);
// The clock the engine-time list holds for `engine_id` (as Net-SNMP reads it:
// moved on by the time since it was set); false when it holds none.
bool time_entry(const void* engine_id, std::size_t length, std::uint32_t* boots, std::uint32_t* time);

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
