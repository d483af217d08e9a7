// The wait of an SNMPv3 request sent with a cached engine: it ends at the
// peer's first answer that Net-SNMP rejects for another engine (so that the
// engine is discovered again at once), and only then. A peer here is either
// a socket of the test that answers with hand-made datagrams or an snmpd
// restarted with another engine ID.
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <functional>

#include "snmp/session/session_channel.h"
#include "snmp/session/v3_cache.h"
#include "snmp/session/v3_exchange.h"
#include "snmp/session/v3_test_util.h"
#include "support/agent_common.h"
#include "support/sockets.h"

namespace {

using namespace v3_test;
using Bytes = std::string;

constexpr const char* kSysObjectId = "1.3.6.1.2.1.1.2.0";
const Bytes kOldEngine("\x80\x00\x1f\x88\x04" "old-engine", 15);
const Bytes kNewEngine("\x80\x00\x1f\x88\x04" "new-engine", 15);

Bytes ber(unsigned char tag, const Bytes& body) {
    Bytes out(1, static_cast<char>(tag));
    if (body.size() < 0x80) {
        out += static_cast<char>(body.size());
    } else {
        out += static_cast<char>(0x82);
        out += static_cast<char>((body.size() >> 8) & 0xff);
        out += static_cast<char>(body.size() & 0xff);
    }
    return out + body;
}

Bytes ber_int(unsigned char tag, unsigned value) {
    Bytes body;
    do {
        body.insert(body.begin(), static_cast<char>(value & 0xff));
        value >>= 8;
    } while (value != 0);
    if (static_cast<unsigned char>(body[0]) & 0x80) body.insert(body.begin(), '\0');
    return ber(tag, body);
}

// An unauthenticated usmStatsUnknownEngineIDs Report from `engine` to `user`
// for the message `msg_id`, as an agent that restarted with that engine ID
// sends it.
Bytes unknown_engine_report(const Bytes& engine, const std::string& user, unsigned msg_id) {
    const Bytes usm = ber(0x30, ber(0x04, engine) + ber_int(0x02, 1) + ber_int(0x02, 0) + ber(0x04, user) +
                                    ber(0x04, "") + ber(0x04, ""));
    const Bytes counter_oid("\x2b\x06\x06\x03\x0f\x01\x01\x04\x00", 9);
    const Bytes binding = ber(0x30, ber(0x06, counter_oid) + ber_int(0x41, 1));
    const Bytes report = ber(0xa8, ber_int(0x02, 7) + ber_int(0x02, 0) + ber_int(0x02, 0) + ber(0x30, binding));
    const Bytes header = ber(0x30, ber_int(0x02, msg_id) + ber_int(0x02, 65507) + ber(0x04, Bytes(1, '\0')) +
                                       ber_int(0x02, 3));
    return ber(0x30, ber_int(0x02, 3) + header + ber(0x04, usm) + ber(0x30, ber(0x04, engine) + ber(0x04, "") + report));
}

// A SEQUENCE claiming far more than the datagram holds.
const Bytes kGarbage("\x30\x82\x7f\xff\x02\x01\x00\x04\x06pub", 11);

// The message id of an SNMPv3 request; 0 when it cannot be read.
unsigned message_id_of(const char* data, std::size_t size) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    // SEQUENCE, version 3, SEQUENCE (global data, short), INTEGER msgID.
    if (size < 2 || p[0] != 0x30) return 0;
    std::size_t at = 2 + ((p[1] & 0x80) != 0 ? (p[1] & 0x7f) : 0);
    at += 3;
    if (at + 4 > size || p[at] != 0x30 || p[at + 2] != 0x02) return 0;
    const std::size_t length = p[at + 3];
    at += 4;
    unsigned id = 0;
    for (std::size_t i = 0; i < length && at + i < size; ++i) id = (id << 8) | p[at + i];
    return id;
}

// Two UDP sockets on 127.0.0.1: the peer the request goes to, and another
// sender. Answers the first datagram to the peer with the given datagrams
// (made for the request's message id), each from the peer or from the other
// socket.
class FakePeer {
public:
    struct Reply {
        bool from_peer;
        std::function<Bytes(unsigned msg_id)> data;
    };

    FakePeer() {
        for (int* fd : {&peer_, &other_}) {
            *fd = zil_test::open_udp_socket(AF_INET);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (*fd < 0 || ::bind(*fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ok_ = false;
        }
        sockaddr_in a{};
        socklen_t length = sizeof a;
        if (ok_ && ::getsockname(peer_, reinterpret_cast<sockaddr*>(&a), &length) == 0) port_ = ntohs(a.sin_port);
    }
    ~FakePeer() {
        if (thread_.joinable()) thread_.join();
        for (int fd : {peer_, other_}) {
            if (fd >= 0) zil_test::close_socket(fd);
        }
    }

    bool ok() const { return ok_ && port_ != 0; }
    std::uint16_t port() const { return port_; }

    void answer_with(std::vector<Reply> replies) {
        thread_ = std::thread([this, replies = std::move(replies)] {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(peer_, &set);
            timeval limit{10, 0};  // bounded: the request comes at once
            if (::select(peer_ + 1, &set, nullptr, nullptr, &limit) != 1) return;
            char buffer[2048];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const auto got =
                ::recvfrom(peer_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (got <= 0) return;
            const unsigned msg_id = message_id_of(buffer, static_cast<std::size_t>(got));
            for (const Reply& r : replies) {
                const Bytes data = r.data(msg_id);
                ::sendto(r.from_peer ? peer_ : other_, data.data(), data.size(), 0,
                         reinterpret_cast<sockaddr*>(&from), length);
            }
        });
    }

private:
    int peer_ = -1;
    int other_ = -1;
    std::uint16_t port_ = 0;
    bool ok_ = true;
    std::thread thread_;
};

// One GET of sysObjectID as user "noauth", sent with the engine `kOldEngine`
// taken as known; the exchange's status, and whether the wait ended as stale.
std::int32_t exchange_with_known_engine(std::uint16_t port, std::int32_t timeout_ms, bool* stale) {
    V3Spec conf;
    conf.port = port;
    conf.timeout_ms = timeout_ms;
    conf.retries = 0;
    Target target = v3_target(user_named("noauth"), conf);
    Pdu pdu = request(ILusPdu::PDU_GET, {kSysObjectId});
    SessionChannel channel;
    CLusV3Exchange exchange(&channel);
    if (exchange.prepare(target.get(), pdu.get()) != 0) return -1000;
    if (channel.reuse_channel(ILucNetworkAddress::PROTOCOL_UDP, 0) != 0) return -1001;
    CLusV3Cache::Engine& known = exchange.peer().engine;
    std::memcpy(known.engine_id, kOldEngine.data(), kOldEngine.size());
    known.engine_id_length = kOldEngine.size();
    known.boots = 1;
    known.time = 100;
    known.seen = std::chrono::steady_clock::now();
    return exchange.request(pdu.get(), stale);
}

// What ends the wait early and what does not. The cases that must not end it
// run into a short time-out; the ones that must, have a long one, so that a
// wait that did not end early would show as a time-out.
TEST(V3StaleWait, EndsAtThePeersAnswerForAnotherEngineOnly) {
    const auto report = [](unsigned msg_id) { return unknown_engine_report(kNewEngine, "noauth", msg_id); };
    const auto garbage = [](unsigned) { return kGarbage; };
    const auto other_message = [](unsigned msg_id) { return unknown_engine_report(kNewEngine, "noauth", msg_id + 1); };
    struct Case {
        const char* what;
        std::vector<FakePeer::Reply> replies;
        bool stale;
    };
    const Case cases[] = {
        {"garbage from the peer", {{true, garbage}}, false},
        {"a new engine's report from another sender", {{false, report}}, false},
        {"a new engine's report to another message", {{true, other_message}}, false},
        {"garbage and another sender, then the peer's report", {{true, garbage}, {false, report}, {true, report}},
         true},
        {"the peer's report", {{true, report}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePeer peer;
        ASSERT_TRUE(peer.ok());
        peer.answer_with(c.replies);
        const std::uint64_t stale_before = NLusV3Engine::stale_waits();
        bool stale = !c.stale;
        const std::int32_t status = exchange_with_known_engine(peer.port(), c.stale ? 5000 : 300, &stale);
        EXPECT_EQ(stale, c.stale);
        EXPECT_EQ(status, c.stale ? lus::kSnmpSecurity : luc::kSocketTimeout);
        EXPECT_EQ(NLusV3Engine::stale_waits() - stale_before, c.stale ? 1u : 0u);
    }
    // Without `stale` the peer's report is waited through as before.
    FakePeer peer;
    ASSERT_TRUE(peer.ok());
    peer.answer_with({{true, report}});
    EXPECT_EQ(exchange_with_known_engine(peer.port(), 300, nullptr), luc::kSocketTimeout);
}

// An snmpd restarted on the same port with another engine ID: each user's
// first request after it is answered, its wait ended at the agent's first
// answer rather than at the time-out (5 s, no retry), and the engine was
// discovered once more.
TEST(V3StaleWait, RestartedAgentIsAskedAgainAtItsFirstAnswer) {
    auto agent = snmpd_with_engine("zil-engine-before", 0);
    ASSERT_TRUE(agent->ok()) << agent->error();
    const std::uint16_t port = agent->port();
    std::unique_ptr<CLusV3Cache> cache(lus_create_v3_cache());
    ASSERT_NE(cache, nullptr);
    Session session(lus_create_v3_request_session(nullptr, cache.get()));
    V3Spec conf;
    conf.port = port;
    conf.timeout_ms = 5000;
    conf.retries = 0;
    const char* users[] = {"shaaes", "md5des", "noauth"};
    auto get = [&](const char* name, std::string* text) {
        Target target = v3_target(user_named(name), conf);
        Pdu pdu = request(ILusPdu::PDU_GET, {kSysObjectId});
        const std::int32_t status = session->send_sync(pdu.get(), target.get());
        if (status == 0) *text = text_of_value(value_at(pdu.get(), 0));
        return status;
    };
    std::string text;
    for (const char* name : users) ASSERT_EQ(get(name, &text), 0) << name;
    agent->stop();
    agent.reset();
    agent = snmpd_with_engine("zil-engine-after", port);
    ASSERT_TRUE(agent->ok()) << agent->error();
    for (const char* name : users) {
        SCOPED_TRACE(name);
        const std::uint64_t stale = NLusV3Engine::stale_waits();
        const std::uint64_t discovering = lus_v3_requests_discovering();
        text.clear();
        ASSERT_EQ(get(name, &text), 0);
        EXPECT_EQ(text, zil_test::kPrinterFamilyOid);
        EXPECT_EQ(NLusV3Engine::stale_waits() - stale, 1u);
        EXPECT_EQ(lus_v3_requests_discovering() - discovering, 1u);
    }
}

}  // namespace
