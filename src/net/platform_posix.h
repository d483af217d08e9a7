// POSIX part of the platform seam: system socket headers, handle and size
// types, family and option numbers. Included through net/platform.h only.
#pragma once

#include <cstddef>
#include <cstdint>

#include <arpa/inet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/types.h>

using LucSocket = int;
inline constexpr LucSocket kLucInvalidSocket = -1;  // all ones
using LucSockLen = socklen_t;
// Length argument and result of sendto/recvfrom, and an IPv4 address word.
using LucIoSize = size_t;
using LucIoResult = ssize_t;
using LucInAddr = in_addr_t;
using LucHostNameSize = size_t;

// IPX socket address, laid out as the platform expects it.
struct LucSockAddrIpx {
    std::uint16_t family;
    std::uint16_t socket;  // network byte order
    std::uint32_t network; // bytes in text order
    unsigned char node[6];
    std::uint8_t type;
    std::uint8_t zero;
};

namespace NLucPlatform {

inline constexpr int kFamilyInet = AF_INET;
inline constexpr int kFamilyInet6 = AF_INET6;
inline constexpr int kFamilyIpx = 4;  // AF_IPX
inline constexpr int kTypeDatagram = SOCK_DGRAM;
// Added to the socket type: library sockets must not leak into child processes.
inline constexpr int kTypeFlags = SOCK_CLOEXEC;
inline constexpr int kIpxProtocol = 0;

}  // namespace NLucPlatform
