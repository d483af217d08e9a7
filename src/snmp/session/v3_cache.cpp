/*
 * Keeps a fixed array of peer entries, searched one by one by the bytes of their key, and one
 * spare user object passed in and out by pointer. Lookups and changes run under one mutex. find()
 * and store() stamp the entry they touch from a shared counter, so the smallest stamp marks the
 * entry that a full cache gives up.
 */
#include "snmp/session/v3_cache.h"

#include <cstring>
#include <new>

#include "framework/status.h"

void lus_wipe(void* data, std::size_t size) {
    if (data == nullptr || size == 0) return;
#if defined(__GNUC__) || defined(__clang__)
    // memset at full speed (a derived key's megabyte of pass phrase), then a
    // barrier that makes the stores observable: not optimised away before a free.
    std::memset(data, 0, size);
    __asm__ __volatile__("" : : "r"(data) : "memory");
#else
    auto* bytes = static_cast<volatile unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
#endif
}

CLusV3Cache::~CLusV3Cache() {
    if (m_spare != nullptr && m_free_spare != nullptr) m_free_spare(m_spare);
    lus_wipe(m_slots, sizeof m_slots);
}

void* CLusV3Cache::take_spare() {
    std::lock_guard<std::mutex> guard(m_lock);
    void* user = m_spare;
    m_spare = nullptr;
    return user;
}

void CLusV3Cache::give_spare(void* user, void (*free_user)(void*)) {
    void* old = nullptr;
    void (*free_old)(void*) = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        old = m_spare;
        free_old = m_free_spare;
        m_spare = user;
        m_free_spare = free_user;
    }
    // Freed after the lock is released, so other threads do not wait for it and `free_old` may
    // call this cache without a deadlock.
    if (old != nullptr && free_old != nullptr) free_old(old);
}

CLusV3Cache::Slot* CLusV3Cache::locate(const Key& key) {
    for (Slot& slot : m_slots) {
        // All bytes count, those after the end of each string included, so a Key must be zeroed
        // before it is filled or equal peers will not match.
        if (slot.taken && std::memcmp(&slot.key, &key, sizeof key) == 0) return &slot;
    }
    return nullptr;
}

bool CLusV3Cache::find(const Key& key, const unsigned char* engine_id, std::size_t engine_id_length,
                       Engine* out) {
    std::lock_guard<std::mutex> guard(m_lock);
    Slot* slot = locate(key);
    if (slot == nullptr) return false;
    if (engine_id != nullptr && engine_id_length > 0 &&
        (engine_id_length != slot->engine.engine_id_length ||
         std::memcmp(engine_id, slot->engine.engine_id, engine_id_length) != 0)) {
        // The entry stays in the cache and its stamp is not renewed.
        return false;
    }
    slot->used = ++m_clock;
    *out = slot->engine;
    return true;
}

void CLusV3Cache::store(const Key& key, const Engine& engine) {
    std::lock_guard<std::mutex> guard(m_lock);
    Slot* slot = locate(key);
    if (slot == nullptr) {
        for (Slot& candidate : m_slots) {
            if (!candidate.taken) {
                slot = &candidate;
                break;
            }
            // Reached only while no free slot was found: with stamps 7, 3 and 9 the slot stamped 3
            // is replaced.
            if (slot == nullptr || candidate.used < slot->used) slot = &candidate;
        }
    }
    lus_wipe(slot, sizeof *slot);
    slot->key = key;
    slot->engine = engine;
    slot->used = ++m_clock;
    slot->taken = true;
}

void CLusV3Cache::drop(const Key& key) {
    std::lock_guard<std::mutex> guard(m_lock);
    Slot* slot = locate(key);
    // Zeroing also clears `taken`, which makes the slot free for store().
    if (slot != nullptr) lus_wipe(slot, sizeof *slot);
}

std::size_t CLusV3Cache::size() const {
    std::lock_guard<std::mutex> guard(m_lock);
    std::size_t count = 0;
    for (const Slot& slot : m_slots) count += slot.taken ? 1 : 0;
    return count;
}

CLusV3Cache* lus_create_v3_cache(std::int32_t* status) {
    CLusV3Cache* cache = new (std::nothrow) CLusV3Cache();
    luc::set_status(status, cache != nullptr ? luc::kOk : luc::kNoMemory);
    return cache;
}
