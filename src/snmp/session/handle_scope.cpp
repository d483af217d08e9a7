/*
 * Keeps two thread-local pointers that a scope object saves, overwrites and puts back, so nested
 * scopes must end in reverse order, on the thread that opened them.
 */
#include "snmp/session/handle_scope.h"

namespace {

thread_local CLusV3Cache* t_cache = nullptr;
thread_local CLusSocketHolder* t_sockets = nullptr;

}  // namespace

CLusHandleScope::CLusHandleScope(CLusV3Cache* cache, CLusSocketHolder* sockets) noexcept
    : m_saved_cache(t_cache), m_saved_sockets(t_sockets) {
    t_cache = cache;
    t_sockets = sockets;
}

CLusHandleScope::~CLusHandleScope() {
    t_cache = m_saved_cache;
    t_sockets = m_saved_sockets;
}

CLusV3Cache* lus_scope_v3_cache() noexcept { return t_cache; }

CLusSocketHolder* lus_scope_sockets() noexcept { return t_sockets; }
