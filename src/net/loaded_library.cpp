/*
 * Opens a module once and publishes its handle only after the binder has filled in the entry
 * points. A caller that sees the handle therefore also sees those pointers, and a failed open or
 * bind leaves it null so the next call tries again. Loading and resetting share one lock.
 */
#include "net/loaded_library.h"

#include "framework/status.h"
#include "net/platform.h"
#include "net/socket_api.h"

CLucLoadedLibrary::~CLucLoadedLibrary() {
    void* module = m_module.exchange(nullptr);
    if (module != nullptr) luc_free_library(module, 0);
}

std::int32_t CLucLoadedLibrary::load(Opener open, Binder bind) {
    if (m_module.load(std::memory_order_acquire) != nullptr) return luc::kOk;
    std::lock_guard<std::mutex> guard(m_lock);
    // Another thread may have finished loading while this one waited for the lock.
    if (m_module.load(std::memory_order_relaxed) != nullptr) return luc::kOk;
    void* module = open();
    if (module == nullptr) return luc::kLoadFailed;
    const std::int32_t status = bind(module);
    if (status != luc::kOk) {
        luc_free_library(module, 0);
        return status;
    }
    m_module.store(module, std::memory_order_release);
    return luc::kOk;
}

void* CLucLoadedLibrary::resolve(void* module, const char* name, int* error) const {
    // Read once, so the null test and the call use the same resolver.
    const Resolver resolver = m_resolver.load();
    return resolver != nullptr ? resolver(module, name, error) : NLucPlatform::find_symbol(module, name, error);
}

void CLucLoadedLibrary::reset(void (*clear)()) {
    std::lock_guard<std::mutex> guard(m_lock);
    void* module = m_module.exchange(nullptr);
    if (module != nullptr) luc_free_library(module, 0);
    clear();
}
