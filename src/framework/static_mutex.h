// A mutex that can be constant-initialised, for locks that must exist before
// any constructor runs (static objects used during library load and unload).
// The posix-thread flavour of mingw-w64 cannot build std::mutex at compile
// time, so Windows uses a slim reader/writer lock, which starts as a null
// pointer; the system header stays out of this one.
#pragma once

#if defined(_WIN32)
class CLucStaticMutex {
public:
    constexpr CLucStaticMutex() noexcept = default;
    CLucStaticMutex(const CLucStaticMutex&) = delete;
    CLucStaticMutex& operator=(const CLucStaticMutex&) = delete;
    void lock() noexcept;
    bool try_lock() noexcept;
    void unlock() noexcept;

private:
    void* m_lock = nullptr;  // the SRWLOCK
};
#else
#include <mutex>

using CLucStaticMutex = std::mutex;
#endif
