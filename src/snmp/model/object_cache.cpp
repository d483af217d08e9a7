#include "snmp/model/object_cache.h"

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LUS_NO_OBJECT_CACHE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define LUS_NO_OBJECT_CACHE 1
#endif
#endif

namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 8;  // 16, 32, ... 128 bytes
// Enough for the bindings of a full reply; at most 9 KiB per thread.
constexpr std::uint32_t kKeep = 32;

// Size class of a request, kClasses when it is not cached.
std::size_t class_of(std::size_t size) {
    return size == 0 || size > kClasses * kGranule ? kClasses : (size - 1) / kGranule;
}

#ifndef LUS_NO_OBJECT_CACHE

struct SFreeBlock {
    SFreeBlock* next;
};

// Trivially destructible, so it stays usable after the thread's destructors
// have run (objects released then go straight to operator delete).
struct SThreadCache {
    SFreeBlock* head[kClasses];
    std::uint32_t count[kClasses];
    bool armed;  // the cleaner below is registered
    bool ended;  // the cleaner has run
};

thread_local SThreadCache t_cache;

struct CCleaner {
    ~CCleaner() {
        for (std::size_t c = 0; c < kClasses; ++c) {
            while (t_cache.head[c] != nullptr) {
                SFreeBlock* block = t_cache.head[c];
                t_cache.head[c] = block->next;
                ::operator delete(block);
            }
            t_cache.count[c] = 0;
        }
        t_cache.ended = true;
    }
};

void arm() {
    static thread_local CCleaner cleaner;
    static_cast<void>(cleaner);
    t_cache.armed = true;
}

#endif

}  // namespace

void* CLusObjectCache::allocate(std::size_t size) noexcept {
    const std::size_t c = class_of(size);
    if (c == kClasses) return ::operator new(size, std::nothrow);
#ifndef LUS_NO_OBJECT_CACHE
    SThreadCache& cache = t_cache;
    if (SFreeBlock* block = cache.head[c]) {
        cache.head[c] = block->next;
        --cache.count[c];
        return block;
    }
#endif
    // The whole class size, so that any block of the class fits any request of it.
    return ::operator new((c + 1) * kGranule, std::nothrow);
}

void CLusObjectCache::release(void* block, std::size_t size) noexcept {
    if (block == nullptr) return;
#ifndef LUS_NO_OBJECT_CACHE
    const std::size_t c = class_of(size);
    SThreadCache& cache = t_cache;
    if (c != kClasses && !cache.ended && cache.count[c] < kKeep) {
        if (!cache.armed) arm();
        auto* free_block = static_cast<SFreeBlock*>(block);
        free_block->next = cache.head[c];
        cache.head[c] = free_block;
        ++cache.count[c];
        return;
    }
#else
    static_cast<void>(size);
#endif
    ::operator delete(block);
}
