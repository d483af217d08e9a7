// The SNMPv3 session with the open device's cache: after the first request
// to an engine every request is one exchange, the cache stays within its
// bound, pass phrases and restarted agents are handled, and threads share one
// cache safely.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "snmp/session/v3_cache.h"
#include "snmp/session/v3_engine.h"
#include "snmp/session/v3_error_map.h"
#include "snmp/session/v3_request.h"
#include "snmp/session/v3_test_util.h"
#include "support/agent_common.h"
#include "support/scripted_agent.h"

namespace {

using namespace v3_test;

constexpr const char* kInPackets = "1.3.6.1.2.1.11.1.0";  // snmpInPkts: datagrams the agent received
constexpr const char* kSysObjectId = "1.3.6.1.2.1.1.2.0";

struct CacheDeleter {
    void operator()(CLusV3Cache* cache) const { delete cache; }
};
using Cache = std::unique_ptr<CLusV3Cache, CacheDeleter>;

Cache new_cache() { return Cache(lus_create_v3_cache()); }

V3Spec spec_for(std::uint16_t port, const std::string& host = "127.0.0.1") {
    V3Spec conf;
    conf.host = host;
    conf.port = port;
    conf.timeout_ms = 1000;
    conf.retries = 1;
    return conf;
}

// One GET of `oid`; its status, and the value's text in *text.
std::int32_t get(ILusSession* session, const V3User& user, const V3Spec& conf, const char* oid,
                 std::string* text = nullptr) {
    Target target = v3_target(user, conf);
    Pdu pdu = request(ILusPdu::PDU_GET, {oid});
    const std::int32_t status = session->send_sync(pdu.get(), target.get());
    if (status == 0 && text != nullptr) *text = text_of_value(value_at(pdu.get(), 0));
    return status;
}

long in_packets(ILusSession* session, const V3User& user, const V3Spec& conf) {
    std::string text;
    return get(session, user, conf, kInPackets, &text) == 0 ? std::stol(text) : -1;
}

class V3Cache : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(shared_agent().ok()) << shared_agent().error(); }
};

// The agent's own count of received datagrams: with the cache, N requests
// after the first cost N datagrams (no probe); every user level alike. The
// reading request itself is one of them.
TEST_F(V3Cache, OneExchangePerRequestAfterTheFirst) {
    for (const char* name : {"shaaes", "md5des", "authsha", "noauth"}) {
        SCOPED_TRACE(name);
        Cache cache = new_cache();
        ASSERT_NE(cache, nullptr);
        Session session(lus_create_v3_request_session(nullptr, cache.get()));
        const V3Spec conf = spec_for(shared_agent().port());
        const V3User& user = user_named(name);
        const long before = in_packets(session.get(), user, conf);
        ASSERT_GT(before, 0);
        EXPECT_EQ(cache->size(), 1u);
        constexpr int kRequests = 10;
        // A walk's steps: GetNext from each answer, the same target kept.
        Target target = v3_target(user, conf);
        // The walk's target keeps the agent's port when the reply's address
        // replaces its own.
        target->set_port(conf.port);
        Pdu pdu = request(ILusPdu::PDU_GETNEXT, {"1.3.6.1.2.1.1"});
        for (int i = 0; i < kRequests; ++i) {
            SnmpLogCapture capture;
            ASSERT_EQ(session->send_sync(pdu.get(), target.get()), 0) << i << oid_at(pdu.get(), 0) << [&] {
                std::string all;
                for (const auto& l : capture.lines()) all += l + "\n";
                return all;
            }();
            Pdu next = request(ILusPdu::PDU_GETNEXT, {oid_at(pdu.get(), 0)});
            pdu = std::move(next);
        }
        const long after = in_packets(session.get(), user, conf);
        EXPECT_EQ(after - before, kRequests + 1);
        EXPECT_EQ(cache->size(), 1u);
        EXPECT_EQ(NLusV3Engine::user_count(), 0);
    }
}

// Without a cache every request still probes: two datagrams each.
TEST_F(V3Cache, WithoutACacheEveryRequestProbes) {
    Session session = v3_session();
    const V3Spec conf = spec_for(shared_agent().port());
    const V3User& user = user_named("shaaes");
    const long before = in_packets(session.get(), user, conf);
    ASSERT_GT(before, 0);
    std::string text;
    ASSERT_EQ(get(session.get(), user, conf, kSysObjectId, &text), 0);
    EXPECT_EQ(in_packets(session.get(), user, conf) - before, 4);
}

// A wrong pass phrase neither poisons nor uses the entry of the right one,
// in either order.
TEST_F(V3Cache, WrongPassPhraseThenTheRightOne) {
    Cache cache = new_cache();
    Session session(lus_create_v3_request_session(nullptr, cache.get()));
    const V3Spec conf = spec_for(shared_agent().port());
    struct Case {
        const char* user;
        bool wrong_auth;
    };
    for (const Case& c : {Case{"shaaes", true}, Case{"shaaes", false}, Case{"md5des", true}, Case{"authsha", true}}) {
        SCOPED_TRACE(std::string(c.user) + (c.wrong_auth ? " auth" : " priv"));
        V3User wrong = user_named(c.user);
        (c.wrong_auth ? wrong.auth_pass : wrong.priv_pass) = "not-the-pass-phrase";
        V3Spec quick = conf;
        quick.timeout_ms = 500;
        quick.retries = 0;
        for (int round = 0; round < 2; ++round) {
            const std::int32_t refused = get(session.get(), wrong, quick, kSysObjectId);
            EXPECT_TRUE(refused == lus::kSnmpSecurity || refused == luc::kSocketTimeout) << refused;
            std::string text;
            ASSERT_EQ(get(session.get(), user_named(c.user), conf, kSysObjectId, &text), 0);
            EXPECT_EQ(text, zil_test::kPrinterFamilyOid);
        }
    }
    // Only the right users are kept.
    EXPECT_EQ(cache->size(), 3u);
}

// An agent restarted on the same port with another engine ID: the cached
// engine is reported unknown, discovered again and the request answered.
TEST_F(V3Cache, RestartedAgentIsDiscoveredAgain) {
    auto agent = snmpd_with_engine("zil-first-engine", 0);
    ASSERT_TRUE(agent->ok()) << agent->error();
    const std::uint16_t port = agent->port();
    Cache cache = new_cache();
    Session session(lus_create_v3_request_session(nullptr, cache.get()));
    const V3Spec conf = spec_for(port);
    for (const char* name : {"shaaes", "md5des", "noauth"}) {
        ASSERT_EQ(get(session.get(), user_named(name), conf, kSysObjectId), 0) << name;
    }
    agent->stop();
    agent.reset();
    agent = snmpd_with_engine("zil-second-engine", port);
    ASSERT_TRUE(agent->ok()) << agent->error();
    SnmpLogCapture capture;
    for (const char* name : {"shaaes", "md5des", "noauth"}) {
        SCOPED_TRACE(name);
        std::string text;
        ASSERT_EQ(get(session.get(), user_named(name), conf, kSysObjectId, &text), 0);
        EXPECT_EQ(text, zil_test::kPrinterFamilyOid);
        // Learned again: the next request is one datagram.
        const long before = in_packets(session.get(), user_named(name), conf);
        EXPECT_EQ(in_packets(session.get(), user_named(name), conf) - before, 1);
    }
    // The retried requests leave no error line behind.
    EXPECT_EQ(capture.count("snmp_synch_response"), 0);
    EXPECT_EQ(cache->size(), 3u);
}

// Twenty peers of one agent (127.0.0.1 .. 127.0.0.20): the cache keeps the
// sixteen most recently used, answers all of them, and does not grow.
TEST_F(V3Cache, BoundedAtSixteenEngines) {
    zil_test::SnmpdAgent::Options o;
    o.address = "0.0.0.0";
    o.extra_config = zil_test::snmpd_v3_config(zil_test::v3_test_users());
    zil_test::SnmpdAgent agent(o);
    ASSERT_TRUE(agent.ok()) << agent.error();
    Cache cache = new_cache();
    Session session(lus_create_v3_request_session(nullptr, cache.get()));
    for (int round = 0; round < 3; ++round) {
        for (int host = 1; host <= 20; ++host) {
            SCOPED_TRACE(host);
            const V3Spec conf = spec_for(agent.port(), "127.0.0." + std::to_string(host));
            ASSERT_EQ(get(session.get(), user_named("shaaes"), conf, kSysObjectId), 0);
            EXPECT_EQ(cache->size(), host < 16 && round == 0 ? static_cast<std::size_t>(host)
                                                             : CLusV3Cache::kCapacity);
        }
    }
    // The most recent sixteen are kept: the last peer costs one datagram.
    const V3Spec last = spec_for(agent.port(), "127.0.0.20");
    const long before = in_packets(session.get(), user_named("shaaes"), last);
    EXPECT_EQ(in_packets(session.get(), user_named("shaaes"), last) - before, 1);
}

// An agent that names a new engine in every message it sends: each request
// fails cleanly (after at most one rediscovery), nothing is kept, and the
// same cache still serves a sound agent afterwards.
TEST_F(V3Cache, AgentWithANewEngineOnEveryReply) {
    zil_test::ScriptedAgent::Options o;
    o.behaviour = "v3-new-engine";
    zil_test::ScriptedAgent agent(o);
    ASSERT_TRUE(agent.ok()) << agent.error();
    Cache cache = new_cache();
    Session session(lus_create_v3_request_session(nullptr, cache.get()));
    const V3Spec good = spec_for(shared_agent().port());
    ASSERT_EQ(get(session.get(), user_named("shaaes"), good, kSysObjectId), 0);
    V3Spec changing = spec_for(agent.port());
    changing.timeout_ms = 300;
    changing.retries = 0;
    constexpr int kRequests = 40;
    for (int i = 0; i < kRequests; ++i) {
        for (const char* name : {"shaaes", "noauth"}) {
            SCOPED_TRACE(name);
            const std::int32_t status = get(session.get(), user_named(name), changing, kSysObjectId);
            EXPECT_LT(status, 0);
            EXPECT_LE(cache->size(), CLusV3Cache::kCapacity);
        }
    }
    EXPECT_EQ(cache->size(), 1u);
    EXPECT_EQ(NLusV3Engine::user_count(), 0);
    // Every request probed and was refused: at least two datagrams each.
    EXPECT_GE(agent.counter("reports"), 2 * 2 * kRequests);
    std::string text;
    ASSERT_EQ(get(session.get(), user_named("shaaes"), good, kSysObjectId, &text), 0);
    EXPECT_EQ(text, zil_test::kPrinterFamilyOid);
}

TEST_F(V3Cache, FourThreadsShareOneCache) {
    Cache cache = new_cache();
    const char* users[] = {"md5des", "shaaes", "authsha", "noauth"};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (const char* name : users) {
        threads.emplace_back([&failures, &cache, name] {
            Session session(lus_create_v3_request_session(nullptr, cache.get()));
            for (int i = 0; i < 20; ++i) {
                std::string text;
                const V3Spec conf = spec_for(shared_agent().port());
                V3Spec slow = conf;
                slow.timeout_ms = 2000;
                if (get(session.get(), user_named(name), slow, kSysObjectId, &text) != 0 ||
                    text != zil_test::kPrinterFamilyOid) {
                    ++failures;
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(cache->size(), 4u);
    EXPECT_EQ(NLusV3Engine::user_count(), 0);
}

// Informal figure, printed only: wall time per GetNext of two columns with
// and without the cache, interleaved rounds (run with
// --gtest_also_run_disabled_tests).
TEST_F(V3Cache, DISABLED_PrintsTimePerRequest) {
    Cache cache = new_cache();
    Session cached(lus_create_v3_request_session(nullptr, cache.get()));
    Session plain = v3_session();
    const V3Spec conf = spec_for(shared_agent().port());
    const V3User& user = user_named("shaaes");
    constexpr int kRounds = 7;
    constexpr int kRequests = 50;
    std::vector<double> per_side[2];
    for (int round = 0; round < kRounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            ILusSession* session = side == 0 ? plain.get() : cached.get();
            const auto started = std::chrono::steady_clock::now();
            for (int i = 0; i < kRequests; ++i) {
                Target target = v3_target(user, conf);
                Pdu pdu = request(ILusPdu::PDU_GETNEXT, {"1.3.6.1.2.1.1.1", "1.3.6.1.2.1.1.2"});
                ASSERT_EQ(session->send_sync(pdu.get(), target.get()), 0);
            }
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
            per_side[side].push_back(took.count() / kRequests);
        }
    }
    for (auto& v : per_side) std::sort(v.begin(), v.end());
    std::printf("SNMPv3 GetNext, ms per request (min / median of %d rounds): without cache %.3f / %.3f, "
                "with cache %.3f / %.3f, ratio of medians %.2f\n",
                kRounds, per_side[0].front(), per_side[0][kRounds / 2], per_side[1].front(), per_side[1][kRounds / 2],
                per_side[0][kRounds / 2] / per_side[1][kRounds / 2]);
}

// A UDP peer named without a port is the one at port 161 (where Net-SNMP
// sends then); other ports, hosts and users are other entries.
TEST(V3CacheEntries, KeysOfPeersAndUsers) {
    auto peer_of = [](const char* host, std::uint16_t port, const char* user = "shaaes") {
        V3Spec conf;
        conf.host = host;
        conf.port = port;
        Target target = v3_target(user_named(user), conf);
        CLusV3Cache::Key key{};
        return NLusV3Engine::cache_key(target.get(), &key) ? std::string(key.peer) + "/" + key.user : "none";
    };
    EXPECT_EQ(peer_of("127.0.0.2", 0), peer_of("127.0.0.2", 161));
    EXPECT_EQ(peer_of("::1", 0), peer_of("::1", 161));
    EXPECT_NE(peer_of("127.0.0.2", 0), peer_of("127.0.0.2", 1161));
    EXPECT_NE(peer_of("127.0.0.2", 161), peer_of("127.0.0.3", 161));
    EXPECT_NE(peer_of("127.0.0.2", 161), peer_of("127.0.0.2", 161, "md5des"));
    EXPECT_NE(peer_of("127.0.0.2", 0), "none");
}

// Entries: replaced in place, least recently used dropped, wiped on drop.
TEST(V3CacheEntries, ReplaceDropAndLeastRecentlyUsed) {
    Cache cache = new_cache();
    auto key = [](int n) {
        CLusV3Cache::Key k{};
        std::snprintf(k.peer, sizeof k.peer, "127.0.0.1:%d", n);
        return k;
    };
    auto engine = [](unsigned char id) {
        CLusV3Cache::Engine e{};
        e.engine_id[0] = id;
        e.engine_id_length = 1;
        e.auth_key[0] = id;
        e.auth_key_length = 1;
        return e;
    };
    for (int n = 0; n < 16; ++n) cache->store(key(n), engine(static_cast<unsigned char>(n)));
    EXPECT_EQ(cache->size(), 16u);
    CLusV3Cache::Engine found{};
    ASSERT_TRUE(cache->find(key(0), nullptr, 0, &found));  // 0 is now the most recent
    cache->store(key(16), engine(16));                        // drops 1
    EXPECT_EQ(cache->size(), 16u);
    EXPECT_FALSE(cache->find(key(1), nullptr, 0, &found));
    ASSERT_TRUE(cache->find(key(0), nullptr, 0, &found));
    EXPECT_EQ(found.auth_key[0], 0);
    // An engine ID given by the target must match.
    const unsigned char other = 99;
    const unsigned char same = 16;
    EXPECT_FALSE(cache->find(key(16), &other, 1, &found));
    ASSERT_TRUE(cache->find(key(16), &same, 1, &found));
    cache->store(key(16), engine(42));
    ASSERT_TRUE(cache->find(key(16), nullptr, 0, &found));
    EXPECT_EQ(found.engine_id[0], 42);
    EXPECT_EQ(cache->size(), 16u);
    cache->drop(key(16));
    EXPECT_FALSE(cache->find(key(16), nullptr, 0, &found));
    EXPECT_EQ(cache->size(), 15u);
}

}  // namespace
