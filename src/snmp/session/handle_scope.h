// The hand-off of a handle's SNMPv3 cache and socket holder to the option
// objects it calls. The exported option classes have a fixed layout with no
// room for them, so the handle (src/api, and only there) sets them on the
// calling thread for the length of its own call into its option object
// (opening, refresh). A dispatcher made without them takes the innermost
// scope's; an application's own option object, used outside such a call,
// finds none and sends as it always did: no cache, a socket of its own.
#pragma once

class CLusV3Cache;
class CLusSocketHolder;

class CLusHandleScope {
public:
    CLusHandleScope(CLusV3Cache* cache, CLusSocketHolder* sockets) noexcept;
    ~CLusHandleScope();
    CLusHandleScope(const CLusHandleScope&) = delete;
    CLusHandleScope& operator=(const CLusHandleScope&) = delete;

private:
    CLusV3Cache* m_saved_cache;
    CLusSocketHolder* m_saved_sockets;
};

// What the innermost scope on this thread lends, or null.
CLusV3Cache* lus_scope_v3_cache() noexcept;
CLusSocketHolder* lus_scope_sockets() noexcept;
