/*
 * Keeps one cache pointer per thread; a scope saves the previous pointer and restores it when it
 * ends.
 */
#include "snmp/session/v3_cache_scope.h"

namespace {

thread_local CLusV3Cache* t_cache = nullptr;

}  // namespace

CLusV3CacheScope::CLusV3CacheScope(CLusV3Cache* cache) noexcept : m_saved(t_cache) { t_cache = cache; }

CLusV3CacheScope::~CLusV3CacheScope() { t_cache = m_saved; }

CLusV3Cache* lus_v3_cache_in_scope() noexcept { return t_cache; }
