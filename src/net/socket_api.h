// Run-time loaded socket library. Every socket call of the library goes
// through these process-wide pointers, resolved by name once, under a lock;
// the module handle is stored only after every pointer is set, so a thread
// that sees the handle sees complete pointers.
#pragma once

#include <cstdint>

#include "net/platform.h"

namespace NLucSocketAPI {

// Required entry points, typed as the platform declares them.
extern LucSocket (*p_socket)(int, int, int);
extern int (*p_bind)(LucSocket, const sockaddr*, LucSockLen);
extern int (*p_getsockname)(LucSocket, sockaddr*, LucSockLen*);
extern int (*p_setsockopt)(LucSocket, int, int, const void*, LucSockLen);
extern int (*p_getsockopt)(LucSocket, int, int, void*, LucSockLen*);
extern LucInAddr (*p_inet_addr)(const char*);
extern char* (*p_inet_ntoa)(in_addr);
extern LucIoResult (*p_sendto)(LucSocket, const void*, LucIoSize, int, const sockaddr*, LucSockLen);
extern LucIoResult (*p_recvfrom)(LucSocket, void*, LucIoSize, int, sockaddr*, LucSockLen*);
extern int (*p_select)(int, fd_set*, fd_set*, fd_set*, timeval*);
extern std::uint16_t (*p_htons)(std::uint16_t);
extern std::uint16_t (*p_ntohs)(std::uint16_t);
extern std::uint32_t (*p_htonl)(std::uint32_t);
extern std::uint32_t (*p_ntohl)(std::uint32_t);
extern int (*p_gethostname)(char*, LucHostNameSize);
#if defined(_WIN32)
extern int (*p_WSAStartup)(std::uint16_t, WSADATA*);
extern int (*p_WSACleanup)();
extern int (*p_WSAGetLastError)();
extern int (*p_closesocket)(LucSocket);
#else
extern int (*p_close)(int);
extern int (*p_poll)(pollfd*, nfds_t, int);
#endif

// Optional entry points; all three present switch IPv6 on.
extern int (*p_getaddrinfo)(const char*, const char*, const addrinfo*, addrinfo**);
extern int (*p_getnameinfo)(const sockaddr*, LucSockLen, char*, LucHostNameSize, char*, LucHostNameSize, int);
extern void (*p_freeaddrinfo)(addrinfo*);

// Resolves both tables from a loaded module. 0, or -1 when a required entry
// point is missing (logged with its name) or an optional one fails otherwise
// than "not found".
std::int32_t set_api(void* module);
// 0, -10 (no socket library could be loaded) or -1 (an entry point missing;
// the module is freed and the next call tries again).
std::int32_t load();
// Loads, then answers whether the name functions exist; false when loading fails.
bool has_ipv6_api();
// Load, then start the socket library at version 1.1 / 2.2. 0, -10, -1.
std::int32_t startup_1_1();
std::int32_t startup_2_2();
// Balances one successful start-up; nothing when the library is not loaded.
void cleanup();

}  // namespace NLucSocketAPI

// Library loading shared by the platform loaders. Mode 1: plain load only;
// mode 2: the alternative search only; other modes: plain, then alternative.
void* luc_load_library(const char* file_name, std::int32_t mode);
// Mode 0 frees; mode 1 frees on the platforms where freeing is safe (1 when
// not freed on such a platform); other modes free nothing (0).
std::int32_t luc_free_library(void* handle, std::int32_t mode);
