// What one open device remembers of its SNMPv3 peers between operations: per
// target and user, the engine ID, its boots and time, and the keys localised
// for that engine. An operation that finds its entry sends no probe and makes
// no key. The cache belongs to one handle (never process-wide), has a fixed
// size (kCapacity entries, the least recently used dropped) and wipes every
// key it drops.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>

class CLusV3Cache {
public:
    static constexpr std::size_t kCapacity = 16;
    static constexpr std::size_t kPeerSize = 160;
    static constexpr std::size_t kUserSize = 64;
    static constexpr std::size_t kDigestSize = 20;
    static constexpr std::size_t kEngineIdSize = 32;
    static constexpr std::size_t kKeySize = 64;

    // Who is asked and as whom. The pass phrases are kept as one digest of
    // both only.
    struct Key {
        char peer[kPeerSize];
        char user[kUserSize];
        std::int32_t level;
        std::int32_t auth;
        std::int32_t priv;
        unsigned char phrase_digest[kDigestSize];
    };

    // What is learned about the engine and the keys made for it.
    struct Engine {
        unsigned char engine_id[kEngineIdSize];
        std::size_t engine_id_length;
        std::uint32_t boots;
        std::uint32_t time;
        std::chrono::steady_clock::time_point seen;  // when boots/time were read
        unsigned char auth_key[kKeySize];
        std::size_t auth_key_length;
        unsigned char priv_key[kKeySize];
        std::size_t priv_key_length;
    };

    CLusV3Cache() = default;
    ~CLusV3Cache();
    CLusV3Cache(const CLusV3Cache&) = delete;
    CLusV3Cache& operator=(const CLusV3Cache&) = delete;

    // Copies the entry of `key` into *out (the caller wipes it); with a
    // non-null `engine_id`, only an entry of that engine counts.
    bool find(const Key& key, const unsigned char* engine_id, std::size_t engine_id_length, Engine* out);
    // Adds or replaces the entry of `key`; a full cache drops its least
    // recently used entry.
    void store(const Key& key, const Engine& engine);
    // Drops the entry of `key`, if any.
    void drop(const Key& key);
    // Entries held (for checks).
    std::size_t size() const;

    // One user object of the message engine (opaque here), made for the last
    // request and lent to the next, which makes it again only when it no
    // longer fits. take_spare() hands it out (null when none is kept);
    // give_spare() keeps `user` and frees the one kept before with
    // `free_user`, as the cache's end does.
    void* take_spare();
    void give_spare(void* user, void (*free_user)(void*));

private:
    struct Slot {
        Key key;
        Engine engine;
        std::uint64_t used;
        bool taken;
    };

    Slot* locate(const Key& key);

    mutable std::mutex m_lock;
    Slot m_slots[kCapacity] = {};
    std::uint64_t m_clock = 0;
    void* m_spare = nullptr;
    void (*m_free_spare)(void*) = nullptr;
};

// Overwrites `size` bytes in a way the compiler keeps.
void lus_wipe(void* data, std::size_t size);

// A new, empty cache; null and -3 when memory runs out.
CLusV3Cache* lus_create_v3_cache(std::int32_t* status = nullptr);
