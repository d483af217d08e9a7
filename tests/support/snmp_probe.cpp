/*
 * Finds free UDP ports and checks that an SNMP agent answers, with the request encoded by hand in
 * BER. snmp_probe() enters the namespace if one is given and hands over to probe_here(), which
 * sends and polls until a datagram arrives or time is up. Like pick_free_udp_port(), it needs the
 * NetnsScope in place before the socket is made, since a socket stays in the namespace it was
 * created in.
 */
#include "support/snmp_probe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "support/netns.h"

namespace zil_test {

namespace {

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() { if (fd >= 0) ::close(fd); }
};

// Tries the text as IPv4, then as IPv6. inet_pton takes numeric literals only, so a host name
// gives false.
bool make_sockaddr(const std::string& address, std::uint16_t port, sockaddr_storage* ss,
                   socklen_t* len) {
    std::memset(ss, 0, sizeof *ss);
    auto* v4 = reinterpret_cast<sockaddr_in*>(ss);
    if (::inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        *len = sizeof *v4;
        return true;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(ss);
    if (::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        *len = sizeof *v6;
        return true;
    }
    return false;
}

// Short-form BER: everything the probe builds stays below 128 bytes per item.
std::string tlv(unsigned char tag, const std::string& value) {
    std::string out(1, static_cast<char>(tag));
    // Lengths from 128 take the form 0x82 plus two bytes, high byte first: 200 becomes 82 00 C8.
    if (value.size() < 128) {
        out += static_cast<char>(value.size());
    } else {
        out += static_cast<char>(0x82);
        out += static_cast<char>((value.size() >> 8) & 0xFF);
        out += static_cast<char>(value.size() & 0xFF);
    }
    return out + value;
}

std::string ber_int(std::int32_t v) {
    std::string bytes;
    // Starts from four big-endian bytes and trims: 128 goes from 00 00 00 80 to 00 80, keeping one
    // zero so it does not read as negative, and -1 ends as FF.
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((v >> shift) & 0xFF);
    // Drop redundant leading bytes (same sign in the next byte's top bit).
    while (bytes.size() > 1 &&
           ((bytes[0] == 0 && !(bytes[1] & 0x80)) ||
            (static_cast<unsigned char>(bytes[0]) == 0xFF && (bytes[1] & 0x80))))
        bytes.erase(0, 1);
    return tlv(0x02, bytes);
}

bool probe_here(const std::string& address, std::uint16_t port, const std::string& community,
                int timeout_ms) {
    sockaddr_storage peer;
    socklen_t peer_len = 0;
    if (!make_sockaddr(address, port, &peer, &peer_len)) return false;
    Fd s(::socket(peer.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (s.fd < 0) return false;
    // connect() so only the agent's datagrams are delivered to us.
    if (::connect(s.fd, reinterpret_cast<sockaddr*>(&peer), peer_len) != 0) return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::int32_t id = 0x5a17;
    for (;;) {
        // Each attempt has a new request id, but the reply's id is not compared: a late answer to
        // an earlier request counts too.
        std::string msg = encode_v2c_get_sysuptime(community, id++);
        (void)::send(s.fd, msg.data(), msg.size(), 0);  // refused while not yet bound
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        // Checked after sending, so a timeout of 0 sends one request and returns false.
        if (left <= 0) return false;
        pollfd p{s.fd, POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left < 200 ? left : 200));
        if (r > 0) {
            char buf[2048];
            ssize_t n = ::recv(s.fd, buf, sizeof buf, 0);
            if (n > 0) return true;
            // ECONNREFUSED: nobody listens yet; wait out the interval.
            if (left > 200) ::usleep(200 * 1000);
        }
    }
}

}  // namespace

std::string encode_v2c_get_sysuptime(const std::string& community, std::int32_t request_id) {
    // The first byte packs the first two arcs, 1.3, as 40 * 1 + 3 = 43 = 0x2B.
    static const unsigned char kOid[] = {0x2B, 6, 1, 2, 1, 1, 3, 0};
    std::string varbind = tlv(0x06, std::string(reinterpret_cast<const char*>(kOid), sizeof kOid)) +
                          tlv(0x05, "");
    std::string pdu = ber_int(request_id) + ber_int(0) + ber_int(0) +
                      tlv(0x30, tlv(0x30, varbind));
    // Version 1 on the wire means SNMPv2c, and tag 0xA0 marks a GetRequest.
    return tlv(0x30, ber_int(1) + tlv(0x04, community) + tlv(0xA0, pdu));
}

std::uint16_t pick_free_udp_port(const std::string& address, bool also_ipv6,
                                 const std::string& netns) {
    std::unique_ptr<NetnsScope> scope;
    if (!netns.empty()) {
        scope.reset(new NetnsScope(netns));
        if (!scope->ok()) return 0;
    }
    for (int attempt = 0; attempt < 20; ++attempt) {
        sockaddr_storage ss;
        socklen_t len = 0;
        // Port 0 lets the kernel choose; getsockname below reads back its choice.
        if (!make_sockaddr(address, 0, &ss, &len)) return 0;
        Fd s(::socket(ss.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        if (s.fd < 0 || ::bind(s.fd, reinterpret_cast<sockaddr*>(&ss), len) != 0) return 0;
        if (::getsockname(s.fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return 0;
        std::uint16_t port = ntohs(ss.ss_family == AF_INET
                                       ? reinterpret_cast<sockaddr_in*>(&ss)->sin_port
                                       : reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
        if (!also_ipv6) return port;
        sockaddr_storage ss6;
        socklen_t len6 = 0;
        make_sockaddr("::1", port, &ss6, &len6);
        // The first socket still holds the port on `address` while ::1 is tried; if that bind
        // fails, the next round asks for another port, up to 20 rounds in all.
        Fd s6(::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        if (s6.fd >= 0 && ::bind(s6.fd, reinterpret_cast<sockaddr*>(&ss6), len6) == 0)
            return port;
    }
    return 0;
}

bool snmp_probe(const std::string& address, std::uint16_t port, const std::string& community,
                int timeout_ms, const std::string& netns) {
    if (netns.empty()) return probe_here(address, port, community, timeout_ms);
    NetnsScope scope(netns);
    return scope.ok() && probe_here(address, port, community, timeout_ms);
}

}  // namespace zil_test
