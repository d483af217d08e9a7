/*
 * Keeps one current cache pointer per thread; nested scopes each restore the previous pointer, so
 * they must end in reverse order.
 */
#include "device/option_v3_cache.h"

namespace {

thread_local CLusV3Cache* t_cache = nullptr;

}  // namespace

CZilOptionCacheScope::CZilOptionCacheScope(CLusV3Cache* cache) : m_saved(t_cache) { t_cache = cache; }

CZilOptionCacheScope::~CZilOptionCacheScope() { t_cache = m_saved; }

CLusV3Cache* zil_option_v3_cache() { return t_cache; }
