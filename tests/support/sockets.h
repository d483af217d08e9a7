#pragma once
// Socket calls for tests that play a peer themselves: the BSD names on POSIX,
// Winsock (started once) in the Windows build.

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
// in_addr's short names are macros in Winsock and clash with ordinary names.
#undef s_net
#undef s_host
#undef s_lh
#undef s_imp
#undef s_impno
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace zil_test {

#ifdef _WIN32
// Winsock socket numbers are small under wine and on Windows alike; the tests
// keep them in an int, with -1 for "none".
inline int open_udp_socket(int family) {
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started) return -1;
    SOCKET s = ::socket(family, SOCK_DGRAM, 0);
    return s == INVALID_SOCKET ? -1 : static_cast<int>(s);
}
inline void close_socket(int fd) { ::closesocket(static_cast<SOCKET>(fd)); }
#else
inline int open_udp_socket(int family) { return ::socket(family, SOCK_DGRAM, 0); }
inline void close_socket(int fd) { ::close(fd); }
#endif

}  // namespace zil_test
