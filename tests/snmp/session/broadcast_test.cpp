// Broadcast and multicast collection: a scripted responder on loopback for
// the collection rules, and real agents in private namespaces for
// 255.255.255.255 and ff02::1.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>

#include "session_test_util.h"
#include "snmp/ber/raw_packet.h"
#include "snmp/ber/trans_stream.h"
#include "snmp/session/request_session.h"
#include "snmp/session/session_dispatcher.h"
#include "support/netns.h"
#include "support/snmpd_agent.h"
#include "support/sockets.h"

using namespace session_test;

namespace {

constexpr const char* kSysObjectId = "1.3.6.1.2.1.1.2.0";

// Takes ownership of the buffer that to_text returns. A missing buffer or missing data gives an
// empty string, and the explicit length keeps any zero bytes in the text.
std::string text_of(const ILusValue* value) {
    Owned<ILusBuffer> text(value->to_text());
    return text != nullptr && text->data() != nullptr ? std::string(text->data(), text->length()) : "";
}

// Binds to loopback with port 0, so the system picks a free port, and reads the choice back with
// getsockname. On failure the socket is closed, the result is -1 and the port is left as it was.
int bound_udp_socket(std::uint16_t* port) {
    int fd = zil_test::open_udp_socket(AF_INET);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (fd >= 0) zil_test::close_socket(fd);
        return -1;
    }
    *port = ntohs(a.sin_port);
    return fd;
}

// Answers every request on its main socket with: a reply "first" from the main
// socket, a repeated reply "repeat" from the same socket, a reply "other port"
// from a second socket of the same address, and an undecodable datagram from a
// third. With `oversized`, a fourth socket sends a well-formed reply of more
// than 2048 bytes right after the first one. Replies are built with the
// library's own codec.
class LoopbackResponder {
public:
    // The thread starts last and only when all four sockets are bound, so run() never sees a
    // missing socket or an unset port. Callers must check ok() first, because a failed setup
    // throws nothing.
    explicit LoopbackResponder(bool oversized = false) : oversized_(oversized) {
        main_ = bound_udp_socket(&port_);
        second_ = bound_udp_socket(&second_port_);
        garbage_ = bound_udp_socket(&garbage_port_);
        big_ = bound_udp_socket(&big_port_);
        ok_ = main_ >= 0 && second_ >= 0 && garbage_ >= 0 && big_ >= 0;
        if (ok_) thread_ = std::thread([this] { run(); });
    }
    // The order matters: the thread uses the sockets until it is joined, so they may only be
    // closed afterwards. It notices the stop flag after one select wait of at most 50 ms, once any
    // replies in progress are sent.
    ~LoopbackResponder() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (int fd : {main_, second_, garbage_, big_})
            if (fd >= 0) zil_test::close_socket(fd);
    }
    bool ok() const { return ok_; }
    std::uint16_t port() const { return port_; }
    std::uint16_t second_port() const { return second_port_; }
    int requests() const { return requests_; }

private:
    void run() {
        // Bounded: the destructor stops it; each wait is 50 ms.
        while (!stop_) {
            // The set and the time-out are rebuilt on each pass, because select may change both.
            fd_set set;
            FD_ZERO(&set);
            FD_SET(main_, &set);
            timeval tv{0, 50000};
            // A time-out or an error leads back to the loop condition, where the stop flag is read
            // again.
            if (::select(main_ + 1, &set, nullptr, nullptr, &tv) <= 0) continue;
            unsigned char buffer[2048];
            sockaddr_in peer{};
            socklen_t len = sizeof peer;
            const int n = ::recvfrom(main_, reinterpret_cast<char*>(buffer), sizeof buffer, 0, reinterpret_cast<sockaddr*>(&peer), &len);
            if (n <= 0) continue;
            // Counted before any reply goes out, so a test that has received a reply finds its
            // request already in the count.
            ++requests_;
            reply(main_, buffer, n, peer, "first");
            // The text alone has 3000 bytes, which puts the datagram over 2048 whatever the
            // headers add.
            if (oversized_) reply(big_, buffer, n, peer, std::string(3000, 'B').c_str());
            reply(main_, buffer, n, peer, "repeat");
            reply(second_, buffer, n, peer, "other port");
            static const unsigned char kGarbage[] = {0x30, 0x05, 0x02, 0x01, 0x09, 0x04, 0x7f};
            ::sendto(garbage_, reinterpret_cast<const char*>(kGarbage), sizeof kGarbage, 0, reinterpret_cast<sockaddr*>(&peer), len);
        }
    }

    // Decodes the request afresh for each reply, changes only the type and the first value, and
    // encodes it again. The reply thus carries the request id, version and community that the
    // session sent. A request that cannot be decoded gets no answer.
    static void reply(int fd, const unsigned char* request, int length, const sockaddr_in& peer, const char* text) {
        Owned<ILusRawPacket> in(lus_create_raw_packet());
        // The packet takes over a heap buffer allocated with new, so the caller's stack buffer,
        // which serves several replies, has to be copied.
        auto* copy = new std::uint8_t[length];
        std::memcpy(copy, request, static_cast<std::size_t>(length));
        in->attach(copy, static_cast<std::size_t>(length), ILusRawPacket::OWNER_NEW);
        Pdu pdu(lus_create_pdu());
        Target target(lus_create_target(0));
        if (NLusTransStream::decode(lus_get_stream_registry(), in.get(), pdu.get(), target.get(), 0) != 0) return;
        pdu->set_type(ILusPdu::PDU_RESPONSE);
        pdu->get_varbind_list()->at(0)->set_value(lus_create_value_text(text, ILusValue::SYNTAX_OCTETS));
        // Raises the limit so that the reply with 3000 bytes of text still fits into one message.
        target->set_max_message_size(4000);
        Owned<ILusRawPacket> out(lus_create_raw_packet());
        if (NLusTransStream::encode(lus_get_stream_registry(), pdu.get(), target.get(), out.get(), nullptr) != 0)
            return;
        ::sendto(fd, reinterpret_cast<const char*>(out->content_start()), static_cast<int>(out->content_length()), 0, reinterpret_cast<const sockaddr*>(&peer),
                 sizeof peer);
    }

    bool oversized_ = false;
    // -1 marks a socket that was never opened; the destructor skips it.
    int main_ = -1, second_ = -1, garbage_ = -1, big_ = -1;
    std::uint16_t port_ = 0, second_port_ = 0, garbage_port_ = 0, big_port_ = 0;
    // The flag and the counter are shared between the test thread and the responder thread, hence
    // atomic.
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    bool ok_ = false;
    std::thread thread_;
};

// Two tries prompt eight datagrams from three ports, four per try, yet only two replies may
// remain: one for the main port and one for the second port.
TEST(BroadcastCollection, KeepsOneReplyPerSourceAddressAndPort) {
    LoopbackResponder responder;
    ASSERT_TRUE(responder.ok());
    Session session(lus_create_request_session());
    TargetSpec conf;
    conf.port = responder.port();
    conf.timeout_ms = 200;
    conf.retries = 1;
    Target target = community_target(conf);
    Pdu pdu = request(ILusPdu::PDU_GET, {kSysObjectId});
    // A snapshot from before the call, used at the end to show that the request is otherwise
    // unchanged.
    Owned<ILusPdu> before(pdu->clone());

    ILusSnmpPacketList* raw_list = nullptr;
    ASSERT_EQ(session->send_broad_cast_sync(pdu.get(), target.get(), &raw_list), 0);
    PacketList list(raw_list);
    EXPECT_EQ(responder.requests(), 2);  // one send per try

    // The repeat from the first port is dropped undecoded (its text never
    // shows), the undecodable one is dropped without costing the others.
    auto replies = packets(list.get());
    ASSERT_EQ(replies.size(), 2u);
    // Replies are expected in order of arrival, and the responder sends from its main port first.
    const std::uint16_t ports[] = {responder.port(), responder.second_port()};
    const char* texts[] = {"first", "other port"};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ILusSnmpTarget* from = replies[i]->get_target();
        ASSERT_NE(from, nullptr);
        EXPECT_EQ(from->get_kind(), ILusSnmpTarget::KIND_COMMUNITY);
        EXPECT_EQ(from->get_version(), ILusSnmpTarget::VERSION_2C);
        EXPECT_STREQ(const_cast<ILusSnmpTarget*>(from)->as_community()->get_community(), "public");
        EXPECT_STREQ(from->get_address()->get_address_text(), "127.0.0.1");
        EXPECT_EQ(from->get_address()->get_port(), ports[i]);
        ASSERT_NE(replies[i]->get_pdu(), nullptr);
        EXPECT_EQ(replies[i]->get_pdu()->get_type(), ILusPdu::PDU_RESPONSE);
        EXPECT_EQ(text_of(value_at(replies[i]->get_pdu(), 0)), texts[i]);
    }

    // The request PDU only gained its request id.
    before->set_request_id(pdu->get_request_id());
    EXPECT_TRUE(pdu->equals(before.get()));
    EXPECT_EQ(pdu->get_type(), ILusPdu::PDU_GET);
    // The caller's target still holds the address it was sent to; the sources are found only in
    // the targets of the collected packets.
    EXPECT_EQ(target->get_address()->get_port(), responder.port());
}

// A datagram longer than 2048 bytes from anyone, like an undecodable one, is
// dropped: the collection goes on and keeps what it found before and after.
TEST(BroadcastCollection, OversizedDatagramDoesNotEndTheCollection) {
    LoopbackResponder responder(true);
    ASSERT_TRUE(responder.ok());
    Session session(lus_create_request_session());
    TargetSpec conf;
    conf.port = responder.port();
    conf.timeout_ms = 200;
    // A single try, so that "other port" has to arrive after the oversized datagram in the same
    // round. A second try could hide a collection that had stopped early.
    conf.retries = 0;
    Target target = community_target(conf);
    Pdu pdu = request(ILusPdu::PDU_GET, {kSysObjectId});
    ILusSnmpPacketList* raw_list = nullptr;
    ASSERT_EQ(session->send_broad_cast_sync(pdu.get(), target.get(), &raw_list), 0);
    PacketList list(raw_list);
    auto replies = packets(list.get());
    // The oversized reply comes from a port of its own, so it would show up as a third entry if it
    // were kept.
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(text_of(value_at(replies[0]->get_pdu(), 0)), "first");
    EXPECT_EQ(text_of(value_at(replies[1]->get_pdu(), 0)), "other port");
}

// Retries -1 (and below) send nothing; a time-out of 0 or less sends once and
// does not listen. Each case ends with an empty list and 0.
TEST(BroadcastCollection, DegenerateTimingGivesAnEmptyList) {
    struct Case {
        std::int32_t timeout_ms;
        std::int32_t retries;
        int requests;
    };
    // Without time to listen there are no further tries either: 3 or even 100000 retries still
    // give one request.
    const Case cases[] = {{200, -1, 0}, {200, -9, 0}, {0, 3, 1}, {-5, 100000, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("timeout " + std::to_string(c.timeout_ms) + " retries " + std::to_string(c.retries));
        // A new responder for each case, so the count starts at 0.
        LoopbackResponder responder;
        ASSERT_TRUE(responder.ok());
        Session session(lus_create_request_session());
        TargetSpec conf;
        conf.port = responder.port();
        conf.timeout_ms = c.timeout_ms;
        conf.retries = c.retries;
        Target target = community_target(conf);
        Pdu pdu = request(ILusPdu::PDU_GET, {kSysObjectId});
        ILusSnmpPacketList* raw_list = nullptr;
        ASSERT_EQ(session->send_broad_cast_sync(pdu.get(), target.get(), &raw_list), 0);
        PacketList list(raw_list);
        EXPECT_EQ(list->count(), 0u);
        // Let a request that was sent reach the responder before counting.
        for (int i = 0; i < 40 && responder.requests() < c.requests; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Leaves time for a surplus request to arrive. For the cases that expect 0 requests, the
        // loop above ends at once and this is the only wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(responder.requests(), c.requests);
    }
}

TEST(BroadcastCollection, OversizedRequestIsNotSplit) {
    Session session(lus_create_request_session());
    TargetSpec conf;
    // Too small for a request with two bindings. The call must report -211, leave the output null
    // and keep both bindings in the PDU, not send them in parts.
    conf.max_message_size = 30;
    Target target = community_target(conf);
    Pdu pdu = request(ILusPdu::PDU_GET, {kSysObjectId, "1.3.6.1.2.1.1.1.0"});
    ILusSnmpPacketList* list = nullptr;
    EXPECT_EQ(session->send_broad_cast_sync(pdu.get(), target.get(), &list), -211);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(binding_count(pdu.get()), 2u);
}

// Three snmpd hosts on one private link; the manager is member 0.
class NamespaceBroadcast : public ::testing::Test {
protected:
    static constexpr int kAgents = 3;

    // Runs once for all tests of the suite, since the network and the agents are costly to start.
    // A failed step ends it early, and the outcome stays in s_setup, which SetUp consults before
    // each test.
    static void SetUpTestSuite() {
        s_setup = {};
        // One member more than there are agents, because member 0 is the manager.
        s_net = new zil_test::TestNetwork(kAgents + 1);
        if (!s_setup.require(*s_net, "test network")) return;
        for (int i = 1; i <= kAgents; ++i) {
            // The agent in member i sits in slot i - 1, so members 1 to 3 fill slots 0 to 2.
            s_agents[i - 1] = new zil_test::SnmpdAgent(zil_test::SnmpdAgent::Options::everywhere_in(s_net->name(i)));
            if (!s_setup.require(*s_agents[i - 1], "snmpd in namespace")) return;
        }
    }
    // After a setup that ended early, some of these pointers may still be null.
    static void TearDownTestSuite() { zil_test::stop_suite_network(s_agents, s_net); }
    void SetUp() override {
        ZIL_REQUIRE_NETNS(s_setup);
    }

    // Collects the answers to a GET of sysObjectID sent to `destination`.
    std::vector<std::string> collect(const std::string& destination, std::int32_t version) {
        // Entered before the dispatcher exists, because a socket belongs to the network namespace
        // in which it is created. Being declared first, the scope is also left last, after the
        // dispatcher is gone.
        zil_test::NetnsScope inside(s_net->name(0));
        EXPECT_TRUE(inside.ok()) << inside.error();
        Owned<SessionDispatcher> dispatcher(create_session_dispatcher());
        TargetSpec conf;
        conf.host = destination;
        conf.version = version;
        conf.timeout_ms = 300;
        // Two tries let each agent answer twice, which is what gives the "once" in the test names
        // its meaning.
        conf.retries = 1;
        Target target = community_target(conf);
        Pdu pdu = request(ILusPdu::PDU_GET, {kSysObjectId});
        ILusSnmpPacketList* raw_list = nullptr;
        EXPECT_EQ(dispatcher->send_broad_cast_sync(pdu.get(), target.get(), &raw_list), 0);
        std::vector<std::string> sources;
        // EXPECT does not stop the function, so a failed call can get here without a list.
        if (raw_list == nullptr) return sources;
        PacketList list(raw_list);
        for (ILusSnmpPacket* p : packets(list.get())) {
            // Each agent answers from its own address and the standard SNMP port, not from the
            // broadcast or multicast address that was asked.
            EXPECT_EQ(p->get_target()->get_address()->get_port(), 161);
            EXPECT_EQ(p->get_target()->get_version(), version);
            EXPECT_EQ(text_of(value_at(p->get_pdu(), 0)), zil_test::kPrinterFamilyOid);
            sources.push_back(p->get_target()->get_address()->get_address_text());
        }
        return sources;
    }

    static zil_test::TestNetwork* s_net;
    static zil_test::SnmpdAgent* s_agents[kAgents];
    static zil_test::SuiteSetup s_setup;
};

zil_test::TestNetwork* NamespaceBroadcast::s_net = nullptr;
zil_test::SnmpdAgent* NamespaceBroadcast::s_agents[kAgents] = {};
zil_test::SuiteSetup NamespaceBroadcast::s_setup;

TEST_F(NamespaceBroadcast, Ipv4LimitedBroadcastFindsEveryAgentOnce) {
    auto sources = collect("255.255.255.255", ILusSnmpTarget::VERSION_1);
    std::set<std::string> unique(sources.begin(), sources.end());
    // A source listed twice would make the vector longer than the set, for example 4 against 3.
    EXPECT_EQ(sources.size(), unique.size());
    EXPECT_EQ(unique, (std::set<std::string>{zil_test::TestNetwork::ipv4(1), zil_test::TestNetwork::ipv4(2),
                                             zil_test::TestNetwork::ipv4(3)}));
}

TEST_F(NamespaceBroadcast, Ipv6AllNodesFindsEveryAgentOnce) {
    auto sources = collect("ff02::1", ILusSnmpTarget::VERSION_2C);
    // Checked on the raw list, because the set below would hide a duplicate.
    ASSERT_EQ(sources.size(), static_cast<std::size_t>(kAgents));
    std::set<std::string> unique;
    // "fe80::1%eth0" becomes "fe80::1"; without a percent sign, find returns npos and substr keeps
    // the whole text.
    for (const auto& s : sources) unique.insert(s.substr(0, s.find('%')));  // drop a zone suffix
    EXPECT_EQ(unique, (std::set<std::string>{zil_test::TestNetwork::ipv6_link_local(1),
                                             zil_test::TestNetwork::ipv6_link_local(2),
                                             zil_test::TestNetwork::ipv6_link_local(3)}));
}

}  // namespace
