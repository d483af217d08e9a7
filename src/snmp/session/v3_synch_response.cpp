#include "snmp/session/v3_synch_response.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "framework/log.h"
#include "net/platform.h"
#include "net/socket_api.h"
#include "snmp/session/v3_netsnmp.h"

namespace {

std::atomic<std::uint64_t> g_stale_waits{0};

// Datagrams the engine rejected because they came from, or were protected
// for, another engine than the one it holds for the sender. Parse errors are
// not among them: garbage says nothing about the engine.
u_int stale_rejections() {
    u_int count = 0;
    for (int which : {STAT_USMSTATSUNKNOWNENGINEIDS, STAT_USMSTATSUNKNOWNUSERNAMES, STAT_USMSTATSWRONGDIGESTS,
                      STAT_USMSTATSNOTINTIMEWINDOWS}) {
        count += snmp_get_statistic(which);
    }
    return count;
}

bool same_address(const sockaddr* a, const sockaddr* b) {
    if (a->sa_family != b->sa_family) return false;
    if (a->sa_family == AF_INET) {
        const auto* x = reinterpret_cast<const sockaddr_in*>(a);
        const auto* y = reinterpret_cast<const sockaddr_in*>(b);
        return x->sin_port == y->sin_port && std::memcmp(&x->sin_addr, &y->sin_addr, sizeof x->sin_addr) == 0;
    }
    if (a->sa_family == AF_INET6) {
        const auto* x = reinterpret_cast<const sockaddr_in6*>(a);
        const auto* y = reinterpret_cast<const sockaddr_in6*>(b);
        return x->sin6_port == y->sin6_port && std::memcmp(&x->sin6_addr, &y->sin6_addr, sizeof x->sin6_addr) == 0;
    }
    return false;
}

// Whether the datagram waiting on the session's socket comes from the peer
// the session sends to (looked at without taking it). False whenever that
// cannot be told.
bool next_datagram_from_peer(void* session_handle) {
    netsnmp_transport* transport = snmp_sess_transport(session_handle);
    if (transport == nullptr || transport->sock < 0 || transport->data == nullptr ||
        transport->data_length != static_cast<int>(sizeof(netsnmp_indexed_addr_pair)) ||
        NLucSocketAPI::p_recvfrom == nullptr) {
        return false;
    }
    const auto* pair = static_cast<const netsnmp_indexed_addr_pair*>(transport->data);
    LucSockAddrBuffer from{};
    LucSockLen from_length = kLucSockAddrSize;
    char byte = 0;
    // A one-byte peek: the datagram stays for Net-SNMP. Some platforms report
    // the cut as a failure yet fill in the sender.
    NLucSocketAPI::p_recvfrom(static_cast<LucSocket>(transport->sock), &byte, 1, MSG_PEEK, from.get(), &from_length);
    return from_length > 0 && same_address(from.get(), &pair->remote_addr.sa);
}

}  // namespace

namespace NLusV3Engine {

int request_callback(int operation, netsnmp_session* session, int request_id, netsnmp_pdu* pdu, void* magic) {
    auto* state = static_cast<synch_state*>(magic);
    if (state == nullptr || session == nullptr) return 1;
    if (request_id != state->reqid && pdu != nullptr && pdu->command != SNMP_MSG_REPORT) return 0;
    state->waiting = 0;
    if (operation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE && pdu != nullptr) {
        if (pdu->command == SNMP_MSG_REPORT) {
            const int report = snmpv3_get_report_type(pdu);
            // Net-SNMP sends the request again after a time-window report.
            if (report == SNMPERR_NOT_IN_TIME_WINDOW) state->waiting = 1;
            state->pdu = nullptr;
            state->status = STAT_ERROR;
            session->s_snmp_errno = report;
            SET_SNMP_ERROR(report);
        } else if (pdu->command == SNMP_MSG_RESPONSE) {
            state->pdu = snmp_clone_pdu(pdu);
            state->status = STAT_SUCCESS;
            session->s_snmp_errno = SNMPERR_SUCCESS;
        } else {
            char detail[64];
            state->status = STAT_ERROR;
            session->s_snmp_errno = SNMPERR_PROTOCOL;
            SET_SNMP_ERROR(SNMPERR_PROTOCOL);
            std::snprintf(detail, sizeof detail, "Expected RESPONSE-PDU but got %s-PDU", snmp_pdu_type(pdu->command));
            snmp_set_detail(detail);
            return 0;
        }
    } else if (operation == NETSNMP_CALLBACK_OP_TIMED_OUT) {
        state->pdu = nullptr;
        state->status = STAT_TIMEOUT;
        session->s_snmp_errno = SNMPERR_TIMEOUT;
        SET_SNMP_ERROR(SNMPERR_TIMEOUT);
    } else if (operation == NETSNMP_CALLBACK_OP_DISCONNECT) {
        state->pdu = nullptr;
        state->status = STAT_ERROR;
        session->s_snmp_errno = SNMPERR_ABORT;
        SET_SNMP_ERROR(SNMPERR_ABORT);
    }
    return 1;
}

std::uint64_t stale_waits() { return g_stale_waits.load(std::memory_order_relaxed); }

int snmp_sess_synch_response_cb(void* session_handle, netsnmp_pdu* pdu, netsnmp_pdu** response,
                                SynchCallback callback, bool* stale) {
    if (stale != nullptr) *stale = false;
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
            const bool from_peer = stale != nullptr && next_datagram_from_peer(session_handle);
            const u_int rejected = from_peer ? stale_rejections() : 0;
            snmp_sess_read2(session_handle, &fds);
            if (from_peer && state.waiting != 0 && stale_rejections() != rejected) {
                // The peer answered, but for another engine: waiting on
                // would only run into the time-out.
                *stale = true;
                state.waiting = 0;
                state.status = STAT_ERROR;
                g_stale_waits.fetch_add(1, std::memory_order_relaxed);
            }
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
