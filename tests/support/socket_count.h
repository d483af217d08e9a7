#pragma once
// Seams on the socket library's entry points for the tests of socket reuse:
// counting the sockets the library opens, and failing the next send or
// receive. Each swaps a process-wide pointer for its lifetime: one at a time,
// on the test's own thread, with no other thread using sockets.

#include <atomic>
#include <cerrno>

#include "net/socket_api.h"

namespace zil_test {

class SocketCounter {
public:
    SocketCounter() {
        NLucSocketAPI::load();
        saved_ = NLucSocketAPI::p_socket;
        count_ = 0;
        NLucSocketAPI::p_socket = &counting;
    }
    ~SocketCounter() { NLucSocketAPI::p_socket = saved_; }
    SocketCounter(const SocketCounter&) = delete;
    SocketCounter& operator=(const SocketCounter&) = delete;

    // Sockets opened since construction.
    int count() const { return count_; }

private:
    static LucSocket counting(int family, int type, int protocol) {
        ++count_;
        return saved_(family, type, protocol);
    }
    static inline LucSocket (*saved_)(int, int, int) = nullptr;
    static inline std::atomic<int> count_{0};
};

// The next `failures` sends fail as an unreachable network would make them.
class SendFailure {
public:
    explicit SendFailure(int failures) {
        NLucSocketAPI::load();
        saved_ = NLucSocketAPI::p_sendto;
        left_ = failures;
        NLucSocketAPI::p_sendto = &failing;
    }
    ~SendFailure() { NLucSocketAPI::p_sendto = saved_; }
    SendFailure(const SendFailure&) = delete;
    SendFailure& operator=(const SendFailure&) = delete;

private:
    static LucIoResult failing(LucSocket socket, const void* buffer, LucIoSize length, int flags,
                               const sockaddr* to, LucSockLen to_length) {
        if (left_ > 0) {
            --left_;
            errno = ENETUNREACH;
            return -1;
        }
        return saved_(socket, buffer, length, flags, to, to_length);
    }
    static inline LucIoResult (*saved_)(LucSocket, const void*, LucIoSize, int, const sockaddr*, LucSockLen) =
        nullptr;
    static inline std::atomic<int> left_{0};
};

// The next `failures` receives fail as a socket error would make them (the
// datagram stays queued).
class ReceiveFailure {
public:
    explicit ReceiveFailure(int failures) {
        NLucSocketAPI::load();
        saved_ = NLucSocketAPI::p_recvfrom;
        left_ = failures;
        NLucSocketAPI::p_recvfrom = &failing;
    }
    ~ReceiveFailure() { NLucSocketAPI::p_recvfrom = saved_; }
    ReceiveFailure(const ReceiveFailure&) = delete;
    ReceiveFailure& operator=(const ReceiveFailure&) = delete;

private:
    static LucIoResult failing(LucSocket socket, void* buffer, LucIoSize length, int flags, sockaddr* from,
                               LucSockLen* from_length) {
        if (left_ > 0) {
            --left_;
            errno = ENOBUFS;
            return -1;
        }
        return saved_(socket, buffer, length, flags, from, from_length);
    }
    static inline LucIoResult (*saved_)(LucSocket, void*, LucIoSize, int, sockaddr*, LucSockLen*) = nullptr;
    static inline std::atomic<int> left_{0};
};

}  // namespace zil_test
