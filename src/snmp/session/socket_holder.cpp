/*
 * Hands one datagram socket back and forth under a mutex. take() moves the socket out, so the
 * holder is empty while an operation runs, and put() stores it with the protocol and port that the
 * next take() compares.
 */
#include "snmp/session/socket_holder.h"

#include <new>

#include "framework/status.h"

std::int32_t CLusSocketHolder::take(std::int32_t protocol, std::uint16_t port, DataGramSocket** out) {
    *out = nullptr;
    luc::Owned<DataGramSocket> kept;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        kept = std::move(m_socket);
        if (kept != nullptr && m_protocol == protocol && m_port == port) {
            *out = kept.release();
            return luc::kOk;
        }
    }
    // Another transport or port: the old socket closes (outside the lock).
    kept.reset();
    return port == 0 ? luc_create_datagram_socket(protocol, out) : luc_create_datagram_socket(protocol, port, out);
}

void CLusSocketHolder::put(DataGramSocket* socket, std::int32_t protocol, std::uint16_t port) {
    // Owned from here on, so each early return closes the socket. Declared before the guard, it is
    // destroyed only after the lock is released.
    luc::Owned<DataGramSocket> given(socket);
    if (given == nullptr) return;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_socket != nullptr) return;  // `given` closes
    m_socket = std::move(given);
    m_protocol = protocol;
    m_port = port;
}

void CLusSocketHolder::clear() {
    // Outlives the guard below, so the socket closes after the mutex is free.
    luc::Owned<DataGramSocket> kept;
    std::lock_guard<std::mutex> guard(m_lock);
    kept = std::move(m_socket);
}

bool CLusSocketHolder::holds() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_socket != nullptr;
}

CLusSocketHolder* lus_create_socket_holder(std::int32_t* status) {
    CLusSocketHolder* holder = new (std::nothrow) CLusSocketHolder();
    luc::set_status(status, holder != nullptr ? luc::kOk : luc::kNoMemory);
    return holder;
}
