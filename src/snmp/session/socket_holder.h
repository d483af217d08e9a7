// The socket a handle keeps across its operations. Its owner (the open
// handle) lends it by pointer to the sessions, SNMPv1 and SNMPv3 alike; a
// session takes the socket for one operation and gives it back afterwards.
// One socket at a time: asking for another transport or local port replaces
// it. A session that meets a send or receive error other than a time-out
// drops the socket instead of giving it back, so the next operation starts
// on a new one. Replies left over from an earlier operation arrive on the
// kept socket and are dropped by their request id.
#pragma once

#include <cstdint>
#include <mutex>

#include "framework/owned.h"
#include "transport/datagram_socket.h"

class CLusSocketHolder {
public:
    CLusSocketHolder() = default;
    CLusSocketHolder(const CLusSocketHolder&) = delete;
    CLusSocketHolder& operator=(const CLusSocketHolder&) = delete;

    // The kept socket when it is of `protocol` and `port` (0: any), else a
    // new one (the kept one is closed). The caller owns it until put().
    std::int32_t take(std::int32_t protocol, std::uint16_t port, DataGramSocket** out);
    // Keeps `socket` (as taken) for the next operation. A holder that got
    // another socket meanwhile (taken by two users at once) keeps that one
    // and closes this.
    void put(DataGramSocket* socket, std::int32_t protocol, std::uint16_t port);
    // Closes the kept socket, if any.
    void clear();
    // Whether a socket is kept (for checks).
    bool holds() const;

private:
    mutable std::mutex m_lock;
    luc::Owned<DataGramSocket> m_socket;
    std::int32_t m_protocol = 0;
    std::uint16_t m_port = 0;
};

// A new, empty holder; null and -3 when memory runs out. Freed with delete.
CLusSocketHolder* lus_create_socket_holder(std::int32_t* status = nullptr);
