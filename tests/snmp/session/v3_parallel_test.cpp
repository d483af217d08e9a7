// SNMPv3 operations of different threads run at the same time: no thread
// waits for another thread's network wait, and many threads with many users
// against one agent each get their own answers, through a rediscovery of the
// agent's engine too. Each thread has a session and an engine cache of its
// own, as a handle has.
#include <atomic>
#include <barrier>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "snmp/session/v3_cache.h"
#include "snmp/session/v3_exchange.h"
#include "snmp/session/v3_test_util.h"
#include "support/agent_common.h"
#include "support/sockets.h"

namespace {

using namespace v3_test;
using Clock = std::chrono::steady_clock;

constexpr const char* kSysObjectId = "1.3.6.1.2.1.1.2.0";

// A UDP socket on 127.0.0.1 that takes datagrams and never answers.
class SilentPort {
public:
    SilentPort() {
        fd_ = zil_test::open_udp_socket(AF_INET);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
            port_ = ntohs(a.sin_port);
        }
    }
    ~SilentPort() {
        if (fd_ >= 0) zil_test::close_socket(fd_);
    }
    std::uint16_t port() const { return port_; }
    // Whether a datagram arrived within `ms` (it stays unread).
    bool received_within(int ms) const {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd_, &set);
        timeval limit{ms / 1000, (ms % 1000) * 1000};
        return ::select(fd_ + 1, &set, nullptr, nullptr, &limit) == 1;
    }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

struct Handle {
    std::unique_ptr<CLusV3Cache> cache{lus_create_v3_cache()};
    Session session{lus_create_v3_request_session(nullptr, cache.get())};
};

std::int32_t get(Handle& handle, const V3User& user, const V3Spec& conf, const char* oid, std::string* text) {
    Target target = v3_target(user, conf);
    Pdu pdu = request(ILusPdu::PDU_GET, {oid});
    const std::int32_t status = handle.session->send_sync(pdu.get(), target.get());
    if (status == 0) *text = oid_at(pdu.get(), 0) + "=" + text_of_value(value_at(pdu.get(), 0));
    return status;
}

// A blocking test, not a speed test: the thread asking an answering agent
// gets all its answers while the other thread still waits out its time-out.
TEST(V3Parallel, AThreadWaitingOnASilentAddressDoesNotHoldUpAnother) {
    ASSERT_TRUE(shared_agent().ok()) << shared_agent().error();
    SilentPort silent;
    ASSERT_NE(silent.port(), 0);
    std::int32_t silent_result = 0;
    Clock::time_point silent_done;
    std::thread waiting([&] {
        Handle handle;
        V3Spec conf;
        conf.port = silent.port();
        conf.timeout_ms = 5000;
        conf.retries = 0;
        std::string text;
        silent_result = get(handle, user_named("shaaes"), conf, kSysObjectId, &text);
        silent_done = Clock::now();
    });
    // Once its probe reached the silent port the other thread is in its wait.
    const bool probing = silent.received_within(3000);

    Handle handle;
    V3Spec conf;
    conf.port = shared_agent().port();
    conf.timeout_ms = 2000;
    conf.retries = 1;
    int answered = 0;
    for (int i = 0; i < 10; ++i) {
        std::string text;
        if (get(handle, user_named("shaaes"), conf, kSysObjectId, &text) == 0 &&
            text == std::string(kSysObjectId) + "=" + zil_test::kPrinterFamilyOid) {
            ++answered;
        }
    }
    const Clock::time_point fast_done = Clock::now();
    waiting.join();
    EXPECT_TRUE(probing);
    EXPECT_EQ(answered, 10);
    EXPECT_EQ(silent_result, luc::kSocketTimeout);
    EXPECT_LT(fast_done, silent_done);
}

// 8 threads, each asking as 4 users in turn, 50 requests per user; halfway
// the agent restarts with another engine ID, so every thread finds the
// engine again for every user. Every answer must be the one asked for.
TEST(V3Parallel, EightThreadsFourUsersThroughARediscovery) {
    auto agent = snmpd_with_engine("zil-stress-before", 0);
    ASSERT_TRUE(agent->ok()) << agent->error();
    const std::uint16_t port = agent->port();
    constexpr int kThreads = 8;
    constexpr int kRequests = 50;  // per thread and user
    const char* users[] = {"md5des", "shaaes", "authsha", "noauth"};
    constexpr int kUsers = 4;
    struct Query {
        const char* oid;
        std::string answer;
    };
    const Query queries[] = {
        {kSysObjectId, std::string(kSysObjectId) + "=" + zil_test::kPrinterFamilyOid},
        {"1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.1.0=Lumaset X5120 test agent"},
        {"1.3.6.1.2.1.1.7.0", "1.3.6.1.2.1.1.7.0=72"},
    };
    const std::uint64_t discovering = lus_v3_requests_discovering();
    const std::uint64_t stale = NLusV3Engine::stale_waits();
    std::atomic<int> wrong{0};
    std::mutex first_lock;
    std::string first;
    std::barrier<> halfway(kThreads + 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Handle handle;
            V3Spec conf;
            conf.port = port;
            conf.timeout_ms = 2000;
            conf.retries = 2;
            for (int half = 0; half < 2; ++half) {
                if (half == 1) {
                    halfway.arrive_and_wait();  // the agent restarts
                    halfway.arrive_and_wait();
                }
                for (int i = 0; i < kRequests / 2; ++i) {
                    for (int u = 0; u < kUsers; ++u) {
                        const Query& q = queries[(t + i + u) % 3];
                        std::string text;
                        const std::int32_t status = get(handle, user_named(users[u]), conf, q.oid, &text);
                        if (status != 0 || text != q.answer) {
                            ++wrong;
                            std::lock_guard<std::mutex> guard(first_lock);
                            if (first.empty()) first = std::string(users[u]) + ": " + std::to_string(status) + " " + text;
                        }
                    }
                }
            }
        });
    }
    halfway.arrive_and_wait();
    agent->stop();
    agent.reset();
    agent = snmpd_with_engine("zil-stress-after", port);
    const bool restarted = agent->ok();
    halfway.arrive_and_wait();
    for (auto& thread : threads) thread.join();
    ASSERT_TRUE(restarted) << agent->error();
    EXPECT_EQ(wrong.load(), 0) << first;
    // One discovery per thread and user, and one more after the restart.
    EXPECT_EQ(lus_v3_requests_discovering() - discovering, 2u * kThreads * kUsers);
    EXPECT_EQ(NLusV3Engine::stale_waits() - stale, 1u * kThreads * kUsers);
}

}  // namespace
