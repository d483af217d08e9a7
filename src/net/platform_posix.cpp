// POSIX (Linux, glibc) side of the platform seam.
#include "net/platform.h"

#include <cerrno>
#include <chrono>
#include <climits>

#include <dlfcn.h>

#include "net/platform_startup.h"
#include "net/socket_api.h"

namespace NLucPlatform {

const char* const kSocketLibrary = "libc.so.6";
const char* const kSocketLibraryFallback = "libc.so";
const char* const kIpHelperLibrary = "libc.so.6";

int last_error() { return errno; }

// Net-SNMP uses the C library's sockets and its own crypto: nothing to prepare.
std::int32_t prepare_snmp_engine() { return 0; }

void set_last_error(int error) { errno = error; }

// The C library's sockets need no start-up.
int library_startup(std::uint16_t) { return 0; }

int library_cleanup() { return 0; }

int wait_readable(LucSocket socket, const timeval* limit) {
    // poll rather than select: a descriptor above FD_SETSIZE must not overrun an fd_set.
    using Clock = std::chrono::steady_clock;
    const bool bounded = limit != nullptr;
    Clock::time_point deadline{};
    if (bounded) {
        if (limit->tv_sec < 0 || limit->tv_usec < 0) {
            set_last_error(EINVAL);
            return -1;
        }
        deadline = Clock::now() + std::chrono::seconds(limit->tv_sec) + std::chrono::microseconds(limit->tv_usec);
    }
    for (;;) {
        int wait_ms = -1;
        if (bounded) {
            auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
            if (left < 0) left = 0;
            // Round up so that a short wait is not turned into a poll.
            auto ms = (left + 999) / 1000;
            wait_ms = ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
        }
        pollfd entry{socket, POLLIN, 0};
        int ready = NLucSocketAPI::p_poll(&entry, 1, wait_ms);
        if (ready >= 0) return ready > 0 ? 1 : 0;
        if (errno != EINTR) return -1;
        if (bounded && Clock::now() >= deadline) return 0;
    }
}

int close_socket(LucSocket socket) {
    return NLucSocketAPI::p_close(socket);
}

long receive_from(LucSocket socket, void* buffer, int size, sockaddr* from, LucSockLen* from_length) {
    // MSG_TRUNC makes the kernel report the datagram's real length, so a
    // datagram that did not fit is seen instead of silently cut.
    ssize_t got = NLucSocketAPI::p_recvfrom(socket, buffer, static_cast<size_t>(size), MSG_TRUNC, from, from_length);
    if (got > size) {
        set_last_error(EMSGSIZE);
        return -1;
    }
    return static_cast<long>(got);
}

void* open_library(const char* file_name, bool alternative) {
    if (file_name == nullptr || *file_name == '\0') return nullptr;
    return dlopen(file_name, (alternative ? RTLD_LAZY : RTLD_NOW) | RTLD_LOCAL);
}

int close_library(void* handle) {
    if (handle == nullptr) return 0;
    return dlclose(handle) == 0 ? 1 : 0;
}

// Every POSIX platform this build runs on frees modules safely.
int close_library_if_safe(void* handle) { return close_library(handle); }

void* find_symbol(void* module, const char* name, int* error) {
    if (module == nullptr || name == nullptr) {
        if (error != nullptr) *error = kErrorModuleNotFound;
        return nullptr;
    }
    dlerror();
    void* symbol = dlsym(module, name);
    if (symbol == nullptr && error != nullptr) *error = kErrorProcNotFound;
    return symbol;
}

}  // namespace NLucPlatform
