// Replaced global operator new/delete with a failure counter (see alloc_hook.h).
#include "framework/alloc_hook/alloc_hook.h"

#include <malloc.h>
#if defined(_WIN32)
// The Windows runtime offers the same query, the real size of a heap block, under this name.
#define malloc_usable_size _msize
#endif

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Refused requests are counted too, because the number is drawn before the decision to fail.
std::atomic<std::uint64_t> g_allocations{0};
std::atomic<std::uint64_t> g_failures{0};
// Allocation number (as counted by g_allocations) that fails; 0: none.
std::atomic<std::uint64_t> g_fail_at{0};
std::atomic<bool> g_fail_after{false};
std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_peak{0};

// fetch_add returns the old value, so the delta is added again to get the new total. The loop
// raises the peak only while this total is higher; a lost exchange reloads `peak`, and the loop
// ends once another thread has stored a larger one.
void note_live(std::int64_t delta) {
    const std::int64_t now = g_live.fetch_add(delta, std::memory_order_relaxed) + delta;
    std::int64_t peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void* allocate(std::size_t size) noexcept {
    // Numbers start at 1. After 10 allocations fail_nth(3) sets g_fail_at to 13, so numbers 11 and
    // 12 pass and 13 is refused.
    const std::uint64_t n = g_allocations.fetch_add(1, std::memory_order_relaxed) + 1;
    const std::uint64_t at = g_fail_at.load(std::memory_order_relaxed);
    if (at != 0 && (n == at || (n > at && g_fail_after.load(std::memory_order_relaxed)))) {
        g_failures.fetch_add(1, std::memory_order_relaxed);
        NLucAllocHook::refused();
        return nullptr;
    }
    // malloc(0) may return null, which callers of operator new would take for a failure.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p != nullptr) note_live(static_cast<std::int64_t>(malloc_usable_size(p)));
    return p;
}

void deallocate(void* p) noexcept {
    if (p == nullptr) return;
    // The size must be read before the block is freed. Using the usable size on both sides makes
    // the balance come out even.
    note_live(-static_cast<std::int64_t>(malloc_usable_size(p)));
    std::free(p);
}

void* allocate_or_throw(std::size_t size) {
    void* p = allocate(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void arm(std::uint64_t n, bool after) {
    // Disarmed first, so the old trigger number is not paired with the new mode while the two
    // values change.
    g_fail_at.store(0, std::memory_order_relaxed);
    g_fail_after.store(after, std::memory_order_relaxed);
    if (n != 0) g_fail_at.store(g_allocations.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}

}  // namespace

namespace NLucAllocHook {

// A place for a debugger's breakpoint ("break NLucAllocHook::refused").
__attribute__((noinline)) void refused() { asm volatile(""); }

void fail_nth(std::uint64_t n) { arm(n, false); }
void fail_from(std::uint64_t n) { arm(n, true); }
void disarm() { arm(0, false); }
std::uint64_t allocations() { return g_allocations.load(std::memory_order_relaxed); }
std::uint64_t failures() { return g_failures.load(std::memory_order_relaxed); }
std::int64_t live_bytes() { return g_live.load(std::memory_order_relaxed); }
std::int64_t peak_bytes() { return g_peak.load(std::memory_order_relaxed); }
// The peak restarts from what is held now, not from zero.
void reset_peak() { g_peak.store(g_live.load(std::memory_order_relaxed), std::memory_order_relaxed); }

}  // namespace NLucAllocHook

// All forms share one malloc and free pair, so blocks from any of these new forms fit any of these
// deletes.
void* operator new(std::size_t size) { return allocate_or_throw(size); }
void* operator new[](std::size_t size) { return allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { deallocate(p); }
void operator delete[](void* p) noexcept { deallocate(p); }
void operator delete(void* p, std::size_t) noexcept { deallocate(p); }
void operator delete[](void* p, std::size_t) noexcept { deallocate(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { deallocate(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { deallocate(p); }
