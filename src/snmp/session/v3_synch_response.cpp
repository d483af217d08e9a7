#include "snmp/session/v3_synch_response.h"

#include <cerrno>
#include <cstring>

#include "framework/log.h"
#include "net/platform.h"
#include "snmp/session/v3_netsnmp.h"

namespace NLusV3Engine {

int snmp_sess_synch_response_cb(void* session_handle, netsnmp_pdu* pdu, netsnmp_pdu** response,
                                SynchCallback callback) {
    if (response != nullptr) *response = nullptr;
    netsnmp_session* session = session_handle != nullptr ? snmp_sess_session(session_handle) : nullptr;
    if (session == nullptr || callback == nullptr) {
        if (pdu != nullptr) snmp_free_pdu(pdu);
        return STAT_ERROR;
    }

    synch_state state{};
    const netsnmp_callback saved_callback = session->callback;
    void* const saved_magic = session->callback_magic;
    session->callback = callback;
    session->callback_magic = &state;

    state.reqid = snmp_sess_send(session_handle, pdu);
    if (state.reqid == 0) {
        snmp_free_pdu(pdu);
        state.status = STAT_ERROR;
    } else {
        state.waiting = 1;
    }

    netsnmp_large_fd_set fds;
    netsnmp_large_fd_set_init(&fds, FD_SETSIZE);
    while (state.waiting != 0) {
        int count = 0;
        int block = 1;
        timeval timeout{};
        NETSNMP_LARGE_FD_ZERO(&fds);
        snmp_sess_select_info2(session_handle, &count, &fds, &timeout, &block);
        if (block != 0) {
            // No request left to wait for: Net-SNMP ended it without telling
            // the callback. Treated as the time-out it amounts to.
            state.waiting = 0;
            state.status = STAT_TIMEOUT;
            session->s_snmp_errno = SNMPERR_TIMEOUT;
            break;
        }
        const int ready = netsnmp_large_fd_set_select(count, &fds, nullptr, nullptr, &timeout);
        if (ready > 0) {
            snmp_sess_read2(session_handle, &fds);
        } else if (ready == 0) {
            snmp_sess_timeout(session_handle);
        } else if (errno != EINTR) {
            session->s_snmp_errno = SNMPERR_GENERR;
            session->s_errno = errno;
            state.status = STAT_ERROR;
            state.waiting = 0;
        }
    }
    netsnmp_large_fd_set_cleanup(&fds);

    session->callback = saved_callback;
    session->callback_magic = saved_magic;
    if (response != nullptr) {
        *response = state.pdu;
    } else if (state.pdu != nullptr) {
        snmp_free_pdu(state.pdu);
    }
    return state.status;
}

bool source_text(const netsnmp_pdu* pdu, char* text, std::size_t size, std::uint16_t* port) {
    if (pdu == nullptr || text == nullptr || size == 0 || pdu->transport_data == nullptr) return false;
    // The UDP transports keep the sender's socket address first in the data.
    const auto length = static_cast<std::size_t>(pdu->transport_data_length > 0 ? pdu->transport_data_length : 0);
    if (length < sizeof(sa_family_t)) return false;
    sockaddr_storage address{};
    std::memcpy(&address, pdu->transport_data, length < sizeof address ? length : sizeof address);
    socklen_t address_length = 0;
    if (address.ss_family == AF_INET && length >= sizeof(sockaddr_in)) {
        address_length = sizeof(sockaddr_in);
        if (port != nullptr) *port = ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    } else if (address.ss_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
        address_length = sizeof(sockaddr_in6);
        if (port != nullptr) *port = ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    } else {
        return false;
    }
    // Numeric text; a link-local IPv6 sender keeps its zone ("fe80::1%eth0")
    // so that it can be asked directly afterwards.
    const bool done = ::getnameinfo(reinterpret_cast<const sockaddr*>(&address), address_length, text,
                                    static_cast<socklen_t>(size), nullptr, 0, NI_NUMERICHOST) == 0;
    return done;
}

}  // namespace NLusV3Engine
