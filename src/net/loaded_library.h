// A system library loaded at its first use, once per process, and freed at
// process exit; its entry points are looked up through a resolver that the
// tests may replace. The socket library and the IP helper library are two.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

class CLucLoadedLibrary {
public:
    using Resolver = void* (*)(void* module, const char* name, int* error);
    // Opens the module, or null; runs under the lock.
    using Opener = void* (*)();
    // Points the entry points into the module: 0, or the failure (the module
    // is then freed); runs under the lock.
    using Binder = std::int32_t (*)(void* module);

    CLucLoadedLibrary() = default;
    // At process exit: the entry points stay valid until then.
    ~CLucLoadedLibrary();
    CLucLoadedLibrary(const CLucLoadedLibrary&) = delete;
    CLucLoadedLibrary& operator=(const CLucLoadedLibrary&) = delete;

    // 0 once loaded; -10 when the module cannot be opened, or the binder's failure.
    std::int32_t load(Opener open, Binder bind);
    bool loaded() const { return m_module.load(std::memory_order_acquire) != nullptr; }
    // The resolver's lookup (the platform's by default).
    void* resolve(void* module, const char* name, int* error) const;

    // Test seam.
    void set_resolver(Resolver resolver) { m_resolver.store(resolver); }
    // Frees the module; `clear` resets the entry points under the lock.
    void reset(void (*clear)());
    // Held while the opener runs: settings it reads are written under it.
    std::mutex& lock() { return m_lock; }

private:
    std::atomic<void*> m_module{nullptr};
    std::mutex m_lock;
    std::atomic<Resolver> m_resolver{nullptr};
};
