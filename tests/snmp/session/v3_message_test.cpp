// The message engine between messages: the clock a peer lent stays in the
// engine-time list for that peer's next message and no other peer ever meets
// it; a Net-SNMP user made for one peer serves another only if it is the
// same user.

#include <chrono>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "framework/owned.h"
#include "framework/status.h"
#include "snmp/ber/raw_packet.h"
#include "snmp/session/v3_engine.h"
#include "snmp/session/v3_message.h"
#include "snmp/session/v3_netsnmp.h"

namespace {

const unsigned char kEngine[] = {0x80, 0x00, 0x1f, 0x88, 0x80, 0x5a, 0x49, 0x4c, 0x01};
const unsigned char kOtherEngine[] = {0x80, 0x00, 0x1f, 0x88, 0x80, 0x5a, 0x49, 0x4c, 0x02};

struct Clock {
    std::uint32_t boots;
    std::uint32_t time;
};

SLusV3Peer peer_of(const unsigned char* engine, std::size_t length, std::uint32_t boots, std::uint32_t time) {
    SLusV3Peer peer;
    peer.user = "noauth";
    peer.level = 1;
    std::memcpy(peer.engine.engine_id, engine, length);
    peer.engine.engine_id_length = length;
    peer.engine.boots = boots;
    peer.engine.time = time;
    peer.engine.seen = std::chrono::steady_clock::now();
    return peer;
}

// Builds one GET for `peer`; true when it was built.
bool build_for(SLusV3Peer* peer) {
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
    if (pdu == nullptr) return false;
    const oid name[] = {1, 3, 6, 1, 2, 1, 1, 2, 0};
    snmp_add_null_var(pdu, name, sizeof name / sizeof name[0]);
    ILusRawPacket* raw = nullptr;
    const std::int32_t status = NLusV3Message::build(peer, pdu, 7, &raw);
    snmp_free_pdu(pdu);
    luc::Owned<ILusRawPacket> owned(raw);
    return status == luc::kOk && raw != nullptr;
}

// What the list holds for `engine`; boots 0xffffffff when nothing.
Clock held(const unsigned char* engine, std::size_t length) {
    Clock clock{0xffffffffu, 0};
    if (!NLusV3Engine::time_entry(engine, length, &clock.boots, &clock.time)) clock.boots = 0xffffffffu;
    return clock;
}

void expect_clock(const Clock& got, std::uint32_t boots, std::uint32_t time) {
    EXPECT_EQ(got.boots, boots);
    // The list moves a clock on by the whole seconds since it was set.
    EXPECT_GE(got.time, time);
    EXPECT_LE(got.time, time + 2);
}

TEST(V3MessageClock, EachPeerMeetsOnlyItsOwnClock) {
    SLusV3Peer first = peer_of(kEngine, sizeof kEngine, 5, 1000);
    SLusV3Peer second = peer_of(kEngine, sizeof kEngine, 2, 40);  // the same engine, another handle's view
    SLusV3Peer other = peer_of(kOtherEngine, sizeof kOtherEngine, 9, 900);
    SLusV3Peer unknown_clock = peer_of(kEngine, sizeof kEngine, 0, 0);

    ASSERT_TRUE(build_for(&first));
    expect_clock(held(kEngine, sizeof kEngine), 5, 1000);
    ASSERT_TRUE(build_for(&first));  // the same peer again: the entry stays
    expect_clock(held(kEngine, sizeof kEngine), 5, 1000);

    ASSERT_TRUE(build_for(&second));
    expect_clock(held(kEngine, sizeof kEngine), 2, 40);

    ASSERT_TRUE(build_for(&other));
    expect_clock(held(kOtherEngine, sizeof kOtherEngine), 9, 900);
    EXPECT_EQ(held(kEngine, sizeof kEngine).boots, 0xffffffffu) << "another engine's clock stayed";

    ASSERT_TRUE(build_for(&first));
    expect_clock(held(kEngine, sizeof kEngine), 5, 1000);
    EXPECT_EQ(held(kOtherEngine, sizeof kOtherEngine).boots, 0xffffffffu);

    // A peer with no clock of its own finds the list empty.
    ASSERT_TRUE(build_for(&unknown_clock));
    EXPECT_EQ(held(kEngine, sizeof kEngine).boots, 0xffffffffu);
    EXPECT_EQ(NLusV3Engine::user_count(), 0);

    for (SLusV3Peer* peer : {&first, &second, &other, &unknown_clock}) NLusV3Message::release(peer);
}

// A peer whose clock changed (a message moved it, or it was read again)
// puts its new clock there even though the engine is the same.
TEST(V3MessageClock, ChangedClockOfTheSamePeerReplacesTheEntry) {
    SLusV3Peer peer = peer_of(kEngine, sizeof kEngine, 3, 500);
    ASSERT_TRUE(build_for(&peer));
    expect_clock(held(kEngine, sizeof kEngine), 3, 500);
    peer.engine.boots = 4;
    peer.engine.time = 7;
    peer.engine.seen = std::chrono::steady_clock::now();
    ASSERT_TRUE(build_for(&peer));
    expect_clock(held(kEngine, sizeof kEngine), 4, 7);
    NLusV3Message::release(&peer);
}

// A user lent from the last request (the handle keeps one) is used again
// only when make_user would make the same: name, protocols, engine and keys.
TEST(V3MessageUser, LentUserIsMadeAgainUnlessItIsTheSame) {
    auto peer_for = [](const char* name, std::int32_t level, std::int32_t auth, std::int32_t priv) {
        SLusV3Peer peer = peer_of(kEngine, sizeof kEngine, 1, 100);
        peer.user = name;
        peer.level = level;
        peer.auth_protocol = auth;
        peer.priv_protocol = priv;
        peer.clock_authenticated = level >= 2;
        if (level >= 2) {
            std::memset(peer.engine.auth_key, 0x11, 20);
            peer.engine.auth_key_length = 20;
        }
        if (level == 3) {
            std::memset(peer.engine.priv_key, 0x22, 16);
            peer.engine.priv_key_length = 16;
        }
        return peer;
    };
    struct Case {
        const char* what;
        SLusV3Peer next;
        bool same_user;
    };
    Case cases[] = {
        {"the same peer again", peer_for("alice", 3, 2, 2), true},
        {"another name, the same keys", peer_for("bob", 3, 2, 2), false},
        {"another auth protocol", peer_for("alice", 3, 1, 2), false},
        {"another privacy protocol", peer_for("alice", 3, 2, 1), false},
        {"no privacy", peer_for("alice", 2, 2, 2), false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        SLusV3Peer first = peer_for("alice", 3, 2, 2);
        ASSERT_TRUE(build_for(&first));
        ASSERT_NE(first.netsnmp_user, nullptr);
        struct usmUser* lent = first.netsnmp_user;
        first.netsnmp_user = nullptr;
        c.next.netsnmp_user = lent;
        ASSERT_TRUE(build_for(&c.next));  // a user that does not fit is freed here
        ASSERT_NE(c.next.netsnmp_user, nullptr);
        if (c.same_user) {
            EXPECT_EQ(c.next.netsnmp_user, lent);
        }
        const struct usmUser* user = c.next.netsnmp_user;
        EXPECT_STREQ(user->name, c.next.user);
        const oid md5[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 2};
        const oid sha[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 3};
        const oid des[] = {1, 3, 6, 1, 6, 3, 10, 1, 2, 2};
        const oid aes[] = {1, 3, 6, 1, 6, 3, 10, 1, 2, 4};
        EXPECT_EQ(snmp_oid_compare(user->authProtocol, user->authProtocolLen, c.next.auth_protocol == 1 ? md5 : sha, 10),
                  0);
        if (c.next.level == 3) {
            EXPECT_EQ(snmp_oid_compare(user->privProtocol, user->privProtocolLen,
                                       c.next.priv_protocol == 1 ? des : aes, 10),
                      0);
        } else {
            EXPECT_EQ(user->privKeyLen, 0u);
        }
        NLusV3Message::release(&c.next);
        NLusV3Message::release(&first);
    }
}

}  // namespace
