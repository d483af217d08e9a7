// NLucSocketAPI: run-time loading of the socket library and its start-up.
#include "net/socket_api.h"

#include <mutex>

#include "framework/log.h"
#include "framework/status.h"
#include "net/loaded_library.h"
#include "net/socket_api_testing.h"

namespace NLucSocketAPI {

// Null until set_api() fills them, so a call through any of these needs a load() that returned kOk
// first; the startup functions do that load themselves.
LucSocket (*p_socket)(int, int, int) = nullptr;
int (*p_bind)(LucSocket, const sockaddr*, LucSockLen) = nullptr;
int (*p_getsockname)(LucSocket, sockaddr*, LucSockLen*) = nullptr;
int (*p_setsockopt)(LucSocket, int, int, const void*, LucSockLen) = nullptr;
int (*p_getsockopt)(LucSocket, int, int, void*, LucSockLen*) = nullptr;
LucInAddr (*p_inet_addr)(const char*) = nullptr;
char* (*p_inet_ntoa)(in_addr) = nullptr;
LucIoResult (*p_sendto)(LucSocket, const void*, LucIoSize, int, const sockaddr*, LucSockLen) = nullptr;
LucIoResult (*p_recvfrom)(LucSocket, void*, LucIoSize, int, sockaddr*, LucSockLen*) = nullptr;
int (*p_select)(int, fd_set*, fd_set*, fd_set*, timeval*) = nullptr;
std::uint16_t (*p_htons)(std::uint16_t) = nullptr;
std::uint16_t (*p_ntohs)(std::uint16_t) = nullptr;
std::uint32_t (*p_htonl)(std::uint32_t) = nullptr;
std::uint32_t (*p_ntohl)(std::uint32_t) = nullptr;
int (*p_gethostname)(char*, LucHostNameSize) = nullptr;
#if defined(_WIN32)
int (*p_WSAStartup)(std::uint16_t, WSADATA*) = nullptr;
int (*p_WSACleanup)() = nullptr;
int (*p_WSAGetLastError)() = nullptr;
int (*p_closesocket)(LucSocket) = nullptr;
#else
int (*p_close)(int) = nullptr;
int (*p_poll)(pollfd*, nfds_t, int) = nullptr;
#endif

// One of these being non-null does not prove the others are. If getnameinfo is absent,
// p_getaddrinfo stays set while g_ipv6 is false, so has_ipv6_api() is the test to use before
// calling them.
int (*p_getaddrinfo)(const char*, const char*, const addrinfo*, addrinfo**) = nullptr;
int (*p_getnameinfo)(const sockaddr*, LucSockLen, char*, LucHostNameSize, char*, LucHostNameSize, int) = nullptr;
void (*p_freeaddrinfo)(addrinfo*) = nullptr;

namespace {

// Pairs the variable that receives an address with the exported name to look up. The loops stop on
// a null pointer member, so a table without its closing null entry would be read past its end.
struct Entry {
    void** pointer;
    const char* name;
};

// Views a typed function pointer as plain void* storage, so that one loop can fill pointers of
// many signatures. This relies on function and data pointers having the same size and form, as
// they do on POSIX and Windows.
template <typename F>
void** slot(F& pointer) {
    return reinterpret_cast<void**>(&pointer);
}

#if defined(_WIN32)
// Entry points the library resolves but never calls: their presence is part
// of what makes a module the socket library.
void* p_gethostbyname = nullptr;
void* p_gethostbyaddr = nullptr;
void* p_getservbyname = nullptr;
void* p_connect = nullptr;
void* p_listen = nullptr;
void* p_ioctlsocket = nullptr;
void* p_recv = nullptr;
void* p_send = nullptr;
void* p_accept = nullptr;
void* p_fd_is_set = nullptr;

// Resolved in this order; a null entry ends each table.
const Entry kRequired[] = {
    {slot(p_WSAStartup), "WSAStartup"},
    {slot(p_WSACleanup), "WSACleanup"},
    {slot(p_WSAGetLastError), "WSAGetLastError"},
    {slot(p_socket), "socket"},
    {slot(p_bind), "bind"},
    {slot(p_htons), "htons"},
    {slot(p_ntohs), "ntohs"},
    {slot(p_getsockname), "getsockname"},
    {slot(p_gethostname), "gethostname"},
    {&p_gethostbyname, "gethostbyname"},
    {slot(p_getsockopt), "getsockopt"},
    {slot(p_setsockopt), "setsockopt"},
    {slot(p_inet_addr), "inet_addr"},
    {slot(p_inet_ntoa), "inet_ntoa"},
    {slot(p_sendto), "sendto"},
    {slot(p_recvfrom), "recvfrom"},
    {slot(p_select), "select"},
    {slot(p_closesocket), "closesocket"},
    {&p_gethostbyaddr, "gethostbyaddr"},
    {&p_getservbyname, "getservbyname"},
    {slot(p_htonl), "htonl"},
    {slot(p_ntohl), "ntohl"},
    {&p_connect, "connect"},
    {&p_listen, "listen"},
    {&p_ioctlsocket, "ioctlsocket"},
    {&p_recv, "recv"},
    {&p_send, "send"},
    {&p_accept, "accept"},
    {&p_fd_is_set, "__WSAFDIsSet"},
    {nullptr, nullptr},
};
#else
// Resolved in this order; a null entry ends each table.
const Entry kRequired[] = {
    {slot(p_socket), "socket"},
    {slot(p_bind), "bind"},
    {slot(p_htons), "htons"},
    {slot(p_ntohs), "ntohs"},
    {slot(p_getsockname), "getsockname"},
    {slot(p_gethostname), "gethostname"},
    {slot(p_getsockopt), "getsockopt"},
    {slot(p_setsockopt), "setsockopt"},
    {slot(p_inet_addr), "inet_addr"},
    {slot(p_inet_ntoa), "inet_ntoa"},
    {slot(p_sendto), "sendto"},
    {slot(p_recvfrom), "recvfrom"},
    {slot(p_select), "select"},
    {slot(p_poll), "poll"},
    {slot(p_close), "close"},
    {slot(p_htonl), "htonl"},
    {slot(p_ntohl), "ntohl"},
    {nullptr, nullptr},
};
#endif

const Entry kOptional[] = {
    {slot(p_getaddrinfo), "getaddrinfo"},
    {slot(p_getnameinfo), "getnameinfo"},
    {slot(p_freeaddrinfo), "freeaddrinfo"},
    {nullptr, nullptr},
};

CLucLoadedLibrary g_library;
bool g_ipv6 = false;  // written under the library's lock before it counts as loaded
const char* g_primary = nullptr;   // null: the platform's default
const char* g_fallback = nullptr;

// Lookups go through g_library so that a resolver installed by testing::set_resolver takes effect
// for set_api() as well.
void* resolve(void* module, const char* name, int* error) { return g_library.resolve(module, name, error); }

// Each name falls back to its platform default on its own. If a test overrides only the primary
// with a name that cannot be opened, the default fallback library is still tried, so acting out a
// failed load takes both names.
void* open_module() {
    const char* primary = g_primary != nullptr ? g_primary : NLucPlatform::kSocketLibrary;
    const char* fallback = g_fallback != nullptr ? g_fallback : NLucPlatform::kSocketLibraryFallback;
    void* module = luc_load_library(primary, 0);
    return module != nullptr ? module : luc_load_library(fallback, 0);
}

// Loading comes first because start-up on Windows calls through p_WSAStartup. A load status is
// passed on unchanged, while a refused or failed start-up is logged and becomes kFailed.
// NLucPlatform::startup leaves its error as the last error, which fills the single %d that
// failure_format must contain.
std::int32_t start(std::uint16_t version, const char* failure_format) {
    std::int32_t status = load();
    if (status != luc::kOk) return status;
    if (NLucPlatform::startup(version) == 0) return luc::kOk;
    luc_socket_log().session()->log(LOG_ERROR, failure_format, NLucPlatform::last_error());
    return luc::kFailed;
}

}  // namespace

std::int32_t set_api(void* module) {
    ILucLogSession* log = luc_socket_log().session();
    CLucTraceScope trace(log, "NLucSocketAPI::set_api");
    for (const Entry* entry = kRequired; entry->pointer != nullptr; ++entry) {
        // Starts at 0 so that the log shows a defined number even if a replaced resolver returns
        // null without writing an error.
        int error = 0;
        *entry->pointer = resolve(module, entry->name, &error);
        if (*entry->pointer == nullptr) {
            log->log(LOG_ERROR, "[NLucSocketAPI::set_api] fail GetProcAddress \"%s\": GetLastError()=%d",
                     entry->name, error);
            return luc::kFailed;
        }
    }
    for (const Entry* entry = kOptional; entry->pointer != nullptr; ++entry) {
        int error = 0;
        *entry->pointer = resolve(module, entry->name, &error);
        if (*entry->pointer == nullptr) {
            // The first absent name ends the search, and later optional names are not tried. The
            // load still succeeds, because the socket calls in the required table are complete by
            // now.
            if (error == NLucPlatform::kErrorModuleNotFound || error == NLucPlatform::kErrorProcNotFound) {
                // Acceptable: the library then serves IPv4 and IPX only.
                g_ipv6 = false;
                return luc::kOk;
            }
            // Any other error means the lookup itself went wrong, which says nothing about whether
            // the name exists. The whole load fails instead of quietly running without IPv6.
            log->log(LOG_ERROR, "[NLucSocketAPI::set_api] fail GetProcAddress \"%s\": GetLastError()=%d",
                     entry->name, error);
            return luc::kFailed;
        }
    }
    // Reached only when all three name functions were resolved.
    g_ipv6 = true;
    return luc::kOk;
}

// Hands over the two steps: open_module() supplies the handle, and set_api() decides whether that
// module is accepted.
std::int32_t load() { return g_library.load(open_module, set_api); }

// Loading first matters because g_ipv6 is also false before any load, which would look like a
// library without the name functions.
bool has_ipv6_api() {
    if (load() != luc::kOk) return false;
    return g_ipv6;
}

// Fails with kFailed if set_supported_versions() raised the lowest version to 2.2, since 1.1 then
// ranks below it. Every kOk result needs one cleanup().
std::int32_t startup_1_1() {
    return start(NLucPlatform::kVersion11, "fail WSAStartup(1.1). WSAGetLastError()=%d");
}

std::int32_t startup_2_2() {
    return start(NLucPlatform::kVersion22, "fail WSAStartup(2.2). WSAGetLastError()=%d");
}

// The check keeps Windows from calling a null p_WSACleanup. The result of the platform clean-up is
// dropped: a call without a matching start-up leaves the count at 0 and only sets the last error.
void cleanup() {
    if (!g_library.loaded()) return;
    NLucPlatform::cleanup();
}

namespace testing {

void set_resolver(Resolver resolver) { g_library.set_resolver(resolver); }

// Stores the pointers without copying the text, so the strings must outlive every later load. The
// names are read only when a module is opened, so call this before the first load or after
// reset().
void set_library_names(const char* primary, const char* fallback) {
    std::lock_guard<std::mutex> guard(g_library.lock());
    g_primary = primary;
    g_fallback = fallback;
}

void reset() {
    // The callback walks both tables, so a pointer added to either one is cleared without further
    // changes here. It does not touch the start-up count, which NLucPlatform keeps separately.
    g_library.reset([] {
        for (const Entry* table : {kRequired, kOptional}) {
            for (const Entry* entry = table; entry->pointer != nullptr; ++entry) *entry->pointer = nullptr;
        }
        g_ipv6 = false;
    });
}

bool loaded() { return g_library.loaded(); }

// Goes straight to the platform lookup and not through resolve(), so a test resolver that
// delegates here does not end up calling itself.
void* default_resolve(void* module, const char* name, int* error) {
    return NLucPlatform::find_symbol(module, name, error);
}

}  // namespace testing
}  // namespace NLucSocketAPI

// The alternative open means lazy symbol binding on POSIX and the altered search path on Windows.
// With mode 0 a file that fails the plain open gets a second try that way, and the last error is
// then the one left by that second try.
void* luc_load_library(const char* file_name, std::int32_t mode) {
    if (file_name == nullptr) return nullptr;
    switch (mode) {
    case 1:
        return NLucPlatform::open_library(file_name, false);
    case 2:
        return NLucPlatform::open_library(file_name, true);
    default: {
        void* module = NLucPlatform::open_library(file_name, false);
        return module != nullptr ? module : NLucPlatform::open_library(file_name, true);
    }
    }
}

// The result is not a status code: 1 means success, and 0 means a null handle, a failed free or an
// unknown mode. Mode numbers do not match those of luc_load_library(), where 1 and 2 each select a
// single way of opening.
std::int32_t luc_free_library(void* handle, std::int32_t mode) {
    if (mode == 0) return NLucPlatform::close_library(handle);
    if (mode == 1) return NLucPlatform::close_library_if_safe(handle);
    return 0;
}
