/*
 * Routes each log line to the session of its module, which the one process-wide manager supplies.
 * luc_log first tries the three module caches defined here and falls back to a lookup by name in
 * the manager. The manager is made on first use under g_singleton_lock and deleted at exit; a flag
 * then keeps it from being made again.
 */
#include "framework/log.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "framework/log_manager.h"
#include "framework/log_null.h"

namespace {

// Trivially destructible, so still usable while static objects end.
constinit CLucStaticMutex g_singleton_lock;
CLucLogManager* g_manager = nullptr;
bool g_manager_ended = false;

void end_manager_at_exit() {
    CLucLogManager* manager = nullptr;
    {
        // The pointer is taken and the end flag set in one locked step, so a later caller gets
        // kNotAvailable instead of the manager about to be deleted. The delete itself runs after
        // the lock is let go.
        std::lock_guard<CLucStaticMutex> guard(g_singleton_lock);
        manager = g_manager;
        g_manager = nullptr;
        g_manager_ended = true;
    }
    delete manager;
}

constinit CLucModuleLog g_socket_log("socket");
constinit CLucModuleLog g_snmp_log("snmp");
constinit CLucModuleLog g_zil_log("Zil");

// The modules the library logs to itself, so that a line of a session that
// is off costs no lookup by name.
CLucModuleLog* known_module(const char* module) {
    if (module == nullptr) return nullptr;
    for (CLucModuleLog* known : {&g_snmp_log, &g_socket_log, &g_zil_log}) {
        if (std::strcmp(known->module(), module) == 0) return known;
    }
    return nullptr;
}

}  // namespace

ILucLogManager* luc_get_log_manager(std::int32_t* status) {
    std::lock_guard<CLucStaticMutex> guard(g_singleton_lock);
    if (g_manager_ended) {
        luc::set_status(status, luc::kNotAvailable);
        return nullptr;
    }
    if (g_manager == nullptr) {
        std::int32_t result = luc::kOk;
        g_manager = CLucLogManager::create(&result);
        if (g_manager == nullptr) {
            luc::set_status(status, result);
            return nullptr;
        }
        // Reached only after a successful create, so the handler is registered once. A failed
        // create leaves g_manager null and the next call tries again.
        std::atexit(end_manager_at_exit);
    }
    luc::set_status(status, luc::kOk);
    return g_manager;
}

std::int32_t luc_log(const char* module, std::int32_t level, const char* format, ...) {
    std::int32_t status = luc::kOk;
    // The null session stands for a failed lookup: the slow way tells why.
    CLucModuleLog* known = known_module(module);
    ILucLogSession* session = known != nullptr ? known->session() : nullptr;
    if (session == luc_null_log_session()) session = nullptr;
    if (session == nullptr) {
        ILucLogManager* manager = luc_get_log_manager(&status);
        if (manager == nullptr) return status;
        session = manager->get_session(module, &status);
        if (session == nullptr) return status;
    }
    va_list args;
    va_start(args, format);
    status = session->log_v(level, format, args);
    va_end(args);
    return status;
}

// The cached generation starts at 0 and the global one at 1, so the first call takes the slow
// path.
ILucLogSession* CLucModuleLog::session() {
    std::uint64_t generation = luc_log_generation();
    if (m_generation.load(std::memory_order_acquire) == generation) {
        ILucLogSession* cached = m_session.load(std::memory_order_acquire);
        if (cached != nullptr) return cached;
    }
    std::lock_guard<CLucStaticMutex> guard(m_lock);
    generation = luc_log_generation();
    // Another thread may have resolved the session while this one waited for the lock.
    if (m_generation.load(std::memory_order_relaxed) == generation) {
        ILucLogSession* cached = m_session.load(std::memory_order_relaxed);
        if (cached != nullptr) return cached;
    }
    ILucLogSession* resolved = nullptr;
    if (ILucLogManager* manager = luc_get_log_manager(nullptr)) resolved = manager->get_session(m_module, nullptr);
    if (resolved == nullptr) resolved = luc_null_log_session();
    m_session.store(resolved, std::memory_order_release);
    // Stored last, so a reader that sees this generation also sees its session. The number was
    // read before the lookup: if a reset comes in between, it is already outdated and the next
    // call resolves again.
    m_generation.store(generation, std::memory_order_release);
    return resolved;
}

CLucModuleLog& luc_socket_log() { return g_socket_log; }
CLucModuleLog& luc_snmp_log() { return g_snmp_log; }

// Neither pointer is owned or copied: session and name must outlive the scope, because the
// destructor uses both.
CLucTraceScope::CLucTraceScope(ILucLogSession* session, const char* name) : m_session(session), m_name(name) {
    if (m_session != nullptr) m_session->log(LOG_TRACE, "[%s] enter.", m_name != nullptr ? m_name : "");
}

CLucTraceScope::~CLucTraceScope() {
    if (m_session != nullptr) m_session->log(LOG_TRACE, "[%s] exit.", m_name != nullptr ? m_name : "");
}
