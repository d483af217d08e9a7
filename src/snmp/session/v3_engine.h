// The Net-SNMP engine behind the SNMPv3 session.
//
// Net-SNMP keeps its users, engine IDs and time windows in process-wide
// lists. This build serialises SNMPv3 operations with one process-wide lock,
// held from set-up to shut-down of each operation: threads may start SNMPv3
// operations at the same time, they simply run one after the other. The
// engine is initialised once per process (without configuration files,
// environment, MIB files or persistent state), and its USM state (users,
// localised keys, engine IDs, time windows) is emptied at set-up and at
// shut-down, so every operation discovers its peers anew.
#pragma once

#include <cstdint>

namespace NLusV3Engine {

// Takes the engine lock and prepares the engine for one operation: loads the
// socket library (its failure is returned), initialises Net-SNMP on first use
// and empties its USM state. The lock is taken even on failure; every call
// must be balanced by shutdown(). Nested calls on one thread only count.
std::int32_t setup();
// Empties the USM state and releases the engine lock.
void shutdown();
// Empties the USM state within an operation (the caller holds the lock).
void forget();

// Counts of the engine's USM state, for checks: users known and engine time
// entries for `engine_id` (0 or 1).
std::int32_t user_count();
std::int32_t time_entries(const void* engine_id, std::size_t length);

}  // namespace NLusV3Engine

// Set-up for the lifetime of a scope.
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
