// The SNMPv3 cache of the handle whose option object is being used: the
// handle sets it on the calling thread for the length of its call into the
// object (opening, refresh). The exported option classes have a fixed layout
// and no room for it; an object an application uses outside such a call
// sends without a cache, as it always did.
#pragma once

class CLusV3Cache;

class CZilOptionCacheScope {
public:
    explicit CZilOptionCacheScope(CLusV3Cache* cache);
    ~CZilOptionCacheScope();
    CZilOptionCacheScope(const CZilOptionCacheScope&) = delete;
    CZilOptionCacheScope& operator=(const CZilOptionCacheScope&) = delete;

private:
    CLusV3Cache* m_saved;
};

// The cache of the innermost scope on this thread, or null.
CLusV3Cache* zil_option_v3_cache();
