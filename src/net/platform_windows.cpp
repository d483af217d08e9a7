// Windows side of the platform seam: Winsock through the resolved pointers,
// modules through the kernel's loader.
#include "net/platform.h"

#include <mutex>

#include <windows.h>

#include "framework/status.h"
#include "net/platform_startup.h"
#include "net/socket_api.h"

namespace NLucPlatform {

const char* const kSocketLibrary = "ws2_32.dll";
const char* const kSocketLibraryFallback = "wsock32.dll";
const char* const kIpHelperLibrary = "iphlpapi.dll";

std::int32_t prepare_snmp_engine() {
    // Net-SNMP calls Winsock directly and finds no peer before WSAStartup;
    // its random numbers and keys come through the cryptographic provider.
    // Both stay for the life of the process.
    static std::mutex lock;
    static bool prepared = false;
    std::lock_guard<std::mutex> guard(lock);
    if (prepared) return 0;
    if (NLucSocketAPI::load() != luc::kOk) return luc::kLoadFailed;
    void* crypto = luc_load_library("advapi32.dll", 0);
    if (crypto == nullptr) return luc::kLoadFailed;
    for (const char* name : {"CryptAcquireContextA", "CryptGenRandom", "CryptReleaseContext"}) {
        if (find_symbol(crypto, name, nullptr) == nullptr) {
            luc_free_library(crypto, 0);
            return luc::kLoadFailed;
        }
    }
    // Not one of the library's counted start-ups: it is never balanced.
    WSADATA data{};
    if (NLucSocketAPI::p_WSAStartup(kVersion22, &data) != 0) {
        luc_free_library(crypto, 0);
        return luc::kFailed;
    }
    prepared = true;
    return luc::kOk;
}

int last_error() {
    return NLucSocketAPI::p_WSAGetLastError != nullptr ? NLucSocketAPI::p_WSAGetLastError()
                                                       : static_cast<int>(GetLastError());
}

// WSASetLastError is SetLastError under another name.
void set_last_error(int error) { SetLastError(static_cast<DWORD>(error)); }

// The socket library counts start-ups itself; the shared count of its
// balanced pairs is kept for the checks that every start has its clean-up.
int library_startup(std::uint16_t version) {
    WSADATA data{};
    const int failed = NLucSocketAPI::p_WSAStartup(version, &data);
    // WSAStartup reports its error as the result, not as the last error.
    if (failed != 0) set_last_error(failed);
    return failed;
}

int library_cleanup() { return NLucSocketAPI::p_WSACleanup() == 0 ? 0 : last_error(); }

int wait_readable(LucSocket socket, const timeval* limit) {
    // Winsock's select takes socket handles, not descriptor numbers, so there
    // is no descriptor limit to overrun; it is not interrupted by signals.
    if (limit != nullptr && (limit->tv_sec < 0 || limit->tv_usec < 0)) {
        set_last_error(WSAEINVAL);
        return -1;
    }
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    timeval left{};
    if (limit != nullptr) left = *limit;
    const int ready = NLucSocketAPI::p_select(0, &readable, nullptr, nullptr, limit != nullptr ? &left : nullptr);
    if (ready < 0) return -1;
    return ready > 0 ? 1 : 0;
}

int close_socket(LucSocket socket) {
    return NLucSocketAPI::p_closesocket(socket);
}

long receive_from(LucSocket socket, void* buffer, int size, sockaddr* from, LucSockLen* from_length) {
    // A datagram longer than the buffer fails with WSAEMSGSIZE by itself.
    return NLucSocketAPI::p_recvfrom(socket, buffer, size, 0, from, from_length);
}

void* open_library(const char* file_name, bool alternative) {
    if (file_name == nullptr || *file_name == '\0') return nullptr;
    HMODULE module = alternative ? LoadLibraryExA(file_name, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)
                                 : LoadLibraryA(file_name);
    return reinterpret_cast<void*>(module);
}

int close_library(void* handle) {
    if (handle == nullptr) return 0;
    return FreeLibrary(reinterpret_cast<HMODULE>(handle)) != 0 ? 1 : 0;
}

int close_library_if_safe(void* handle) {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof(version);  // the 148-byte record
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (GetVersionExA(&version) == 0) return 0;
#pragma GCC diagnostic pop
    // Outside the NT family freeing a module could unload it under other users.
    if (version.dwPlatformId != VER_PLATFORM_WIN32_NT) return 1;
    return close_library(handle);
}

void* find_symbol(void* module, const char* name, int* error) {
    if (module == nullptr || name == nullptr) {
        if (error != nullptr) *error = kErrorModuleNotFound;
        return nullptr;
    }
    FARPROC symbol = GetProcAddress(reinterpret_cast<HMODULE>(module), name);
    if (symbol == nullptr && error != nullptr) *error = static_cast<int>(GetLastError());
    return reinterpret_cast<void*>(symbol);
}

}  // namespace NLucPlatform
