// The hand-off of a handle's SNMPv3 cache to the option objects it calls.
// The exported option classes have a fixed layout with no room for the
// cache, so the handle (src/api, and only there) sets it on the calling
// thread for the length of its own call into its option object (opening,
// refresh). A dispatcher made without a cache takes the innermost scope's;
// an application's own option object, used outside such a call, finds none
// and sends without a cache, as it always did.
#pragma once

class CLusV3Cache;

class CLusV3CacheScope {
public:
    explicit CLusV3CacheScope(CLusV3Cache* cache) noexcept;
    ~CLusV3CacheScope();
    CLusV3CacheScope(const CLusV3CacheScope&) = delete;
    CLusV3CacheScope& operator=(const CLusV3CacheScope&) = delete;

private:
    CLusV3Cache* m_saved;
};

// The cache of the innermost scope on this thread, or null.
CLusV3Cache* lus_v3_cache_in_scope() noexcept;
