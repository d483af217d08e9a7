// Windows part of the platform seam: Winsock headers, handle and size types,
// family and option numbers. Included through net/platform.h only. The
// headers give the types and constants; every call goes through the pointers
// that NLucSocketAPI resolves from the socket library at run time.
#pragma once

#include <cstddef>
#include <cstdint>

// Keep windows.h from defining min and max over the standard library's.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>

using LucSocket = SOCKET;
inline constexpr LucSocket kLucInvalidSocket = INVALID_SOCKET;  // all ones
using LucSockLen = int;
// Length argument and result of sendto/recvfrom, and an IPv4 address word.
using LucIoSize = int;
using LucIoResult = int;
using LucInAddr = u_long;
using LucHostNameSize = int;
// The POSIX names the shared code uses for these.
using in_addr_t = LucInAddr;
using sa_family_t = ADDRESS_FAMILY;

// IPX socket address, laid out as Winsock expects it (SOCKADDR_IPX).
#pragma pack(push, 1)
struct LucSockAddrIpx {
    std::uint16_t family;
    std::uint32_t network; // bytes in text order
    unsigned char node[6];
    std::uint16_t socket;  // network byte order
};
#pragma pack(pop)
static_assert(sizeof(LucSockAddrIpx) == 14, "SOCKADDR_IPX is 14 bytes");

namespace NLucPlatform {

inline constexpr int kFamilyInet = AF_INET;
inline constexpr int kFamilyInet6 = AF_INET6;  // 23
inline constexpr int kFamilyIpx = 6;           // AF_IPX
inline constexpr int kTypeDatagram = SOCK_DGRAM;
// Winsock handles are not inherited by programs started without handle inheritance.
inline constexpr int kTypeFlags = 0;
inline constexpr int kIpxProtocol = 1000;  // NSPROTO_IPX

}  // namespace NLucPlatform
