// Per-thread recycling of the small model objects. Decoding a reply into
// fresh objects creates and later releases an OID, a binding and a value for
// every binding; the general allocator's own per-thread cache holds only a
// few blocks of a size, so a burst of twenty bindings went through its slow
// paths. Released blocks of up to 128 bytes are kept here, a bounded number
// per size class and thread, and handed out again; everything else, and
// every block that does not fit the cache, goes to operator new/delete.
// Blocks that are not in use are freed when their thread ends.
//
// The cache is left out of sanitizer builds (and when LUS_NO_OBJECT_CACHE is
// defined), so that a use after release still shows there.
#pragma once

#include <cstddef>
#include <new>

class CLusObjectCache {
public:
    // A block of at least `size` bytes, or null when memory runs out.
    static void* allocate(std::size_t size) noexcept;
    // Gives back a block of allocate(size); null is ignored.
    static void release(void* block, std::size_t size) noexcept;
};

// Base of the recycled classes: their objects come from CLusObjectCache.
// Only the nothrow form of new exists for them.
struct CLusRecycled {
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
        return CLusObjectCache::allocate(size);
    }
    static void operator delete(void* block, std::size_t size) noexcept { CLusObjectCache::release(block, size); }
    // Pairs with the nothrow new should a constructor ever throw.
    static void operator delete(void* block, const std::nothrow_t&) noexcept { ::operator delete(block); }
};
