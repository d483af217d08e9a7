// The platform's socket interface as the layers above see it: system headers,
// handle type, the family and option numbers, and the few behaviours that
// differ between platforms (last error, closing, truncation, start-up
// counting). Only this header, its platform_<os>.h and platform_<os>.cpp know
// the OS.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#include "net/platform_windows.h"
#else
#include "net/platform_posix.h"
#endif

// Every system socket address is handled in a buffer of this size.
inline constexpr int kLucSockAddrSize = 128;
struct alignas(8) LucSockAddrBuffer {
    unsigned char bytes[kLucSockAddrSize];
    sockaddr* get() { return reinterpret_cast<sockaddr*>(bytes); }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(bytes); }
};

namespace NLucPlatform {

inline constexpr int kSockAddrInSize = sizeof(sockaddr_in);
inline constexpr int kSockAddrIpxSize = sizeof(LucSockAddrIpx);
inline constexpr int kSockAddrIn6Size = sizeof(sockaddr_in6);

// Version words of the socket library start-up: low byte major, high byte minor.
inline constexpr std::uint16_t kVersion11 = 0x0101;
inline constexpr std::uint16_t kVersion22 = 0x0202;
// Error numbers of the start-up emulation, as the socket library numbers them.
inline constexpr int kErrorVersionNotSupported = 10092;
inline constexpr int kErrorNotInitialised = 10093;
// Error numbers of symbol resolution.
inline constexpr int kErrorModuleNotFound = 126;
inline constexpr int kErrorProcNotFound = 127;

// The calling thread's last socket error.
int last_error();
void set_last_error(int error);

// Start-up and clean-up of the socket library, counted per process. A version
// below the lowest supported one fails with kErrorVersionNotSupported;
// a higher one is lowered to the highest supported. 0 or the error number.
int startup(std::uint16_t version);
// 0, or kErrorNotInitialised when there is no start-up to balance.
int cleanup();
// Number of start-ups not yet balanced.
int startup_count();
// Supported range for tests that need a platform rejecting a version.
void set_supported_versions(std::uint16_t lowest, std::uint16_t highest);

// Waits until the socket is readable: >0 ready, 0 time-out, -1 error (last
// error set). A null limit waits without limit; interruptions by signals
// resume with the time that is left.
int wait_readable(LucSocket socket, const timeval* limit);
// Closes a socket handle through the resolved entry point.
int close_socket(LucSocket socket);
// recvfrom that reports a datagram longer than `size` as a failure (-1 with
// the "message too long" error), as the socket library does.
long receive_from(LucSocket socket, void* buffer, int size, sockaddr* from, LucSockLen* from_length);

// Run-time library loading: a module handle or null; symbol lookup writes
// kErrorProcNotFound / kErrorModuleNotFound into *error when it fails.
// `alternative` picks the platform's second way of loading (Windows: the
// altered search path; POSIX: lazy binding).
void* open_library(const char* file_name, bool alternative);
int close_library(void* handle);  // 1 on success, 0 on failure
// Frees the module where that is safe: the close_library result, 1 when the
// platform is one that must keep it, 0 when the platform cannot be told.
int close_library_if_safe(void* handle);
void* find_symbol(void* module, const char* name, int* error);

// What the SNMPv3 engine needs from the platform before it runs, done once per
// process: 0, or -10 when a system library cannot be loaded.
std::int32_t prepare_snmp_engine();

// The file that stands for the socket library and the IP helper library.
extern const char* const kSocketLibrary;
extern const char* const kSocketLibraryFallback;
extern const char* const kIpHelperLibrary;

}  // namespace NLucPlatform
