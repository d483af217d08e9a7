/*
 * Checks how a dispatcher picks a session from the kind and version of the target, and what
 * callers get when none fits. No agent runs here: a request is either refused with -2 before
 * anything is sent, or goes to a loopback port without a listener and ends in a time-out, -203.
 * Both the PDU-and-target forms and the packet forms are tried, for single sends and for
 * broadcasts. The last test calls the request session directly, since its own argument checks must
 * hold without the dispatcher in front.
 */
#include "snmp/session/session_dispatcher.h"

#include <gtest/gtest.h>

#include "session_test_util.h"
#include "snmp/session/request_session.h"
#include "support/snmp_probe.h"

using namespace session_test;

namespace {

Owned<SessionDispatcher> dispatcher() { return Owned<SessionDispatcher>(create_session_dispatcher()); }

// A USM target for a loopback port where nothing listens.
Target v3_target(std::int32_t version) {
    ILusV3Target* v3 = lus_create_v3_target();
    // `v3` and this handle refer to the same target. Only the handle releases it, so `v3` must not
    // be wrapped in an owner as well.
    Target target(v3->as_target());
    target->set_version(version);
    // A single attempt of 100 ms keeps the test that really waits for silence short.
    target->set_timeout(100);
    target->set_retries(0);
    Address peer = address("127.0.0.1", zil_test::pick_free_udp_port());
    target->set_address(peer.get());
    return target;
}

TEST(SessionDispatcher, FactoryWritesStatus) {
    // Starts at a value other than success, so the 0 checked below must have been written by the
    // factory.
    std::int32_t status = -1;
    SessionDispatcher* d = create_session_dispatcher(&status);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(status, 0);
    d->release();
}

TEST(SessionDispatcher, NullArgumentsAreRefused) {
    // The PDU and the target are complete, and each call below leaves out exactly one argument, so
    // every -2 can be traced to that argument.
    auto d = dispatcher();
    TargetSpec conf;
    Target target = community_target(conf);
    Pdu pdu = request(ILusPdu::PDU_GET, {"1.3.6.1.2.1.1.2.0"});
    ILusSnmpPacketList* list = nullptr;
    EXPECT_EQ(d->send_sync(nullptr, target.get()), -2);
    EXPECT_EQ(d->send_sync(pdu.get(), nullptr), -2);
    EXPECT_EQ(d->send_sync(static_cast<ILusSnmpPacket*>(nullptr)), -2);
    EXPECT_EQ(d->send_broad_cast_sync(static_cast<ILusSnmpPacket*>(nullptr), &list), -2);
    EXPECT_EQ(d->send_broad_cast_sync(pdu.get(), target.get(), nullptr), -2);
    EXPECT_EQ(d->send_broad_cast_sync(nullptr, target.get(), &list), -2);
    // A refused broadcast must leave the caller's list pointer alone, or callers would have to
    // release something after a failure.
    EXPECT_EQ(list, nullptr);
}

// Kind and version must name one session; a mismatch never reaches the network
// (the request id stays untouched because nothing was encoded).
TEST(SessionDispatcher, KindAndVersionSelectTheSession) {
    struct Case {
        const char* name;
        bool v3;
        std::int32_t version;
        std::int32_t expected;
    };
    // Community targets go with versions 1 and 2c, USM targets with version 3. Each row breaks
    // that pairing in one way.
    const Case cases[] = {
        {"community v3", false, ILusSnmpTarget::VERSION_3, -2},
        {"community unset", false, ILusSnmpTarget::VERSION_NONE, -2},
        {"usm v1", true, ILusSnmpTarget::VERSION_1, -2},
        {"usm v2c", true, ILusSnmpTarget::VERSION_2C, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = dispatcher();
        TargetSpec conf;
        conf.version = c.version;
        Target target = c.v3 ? v3_target(c.version) : community_target(conf);
        Pdu pdu = request(ILusPdu::PDU_GET, {"1.3.6.1.2.1.1.2.0"});
        // Sending stores a newly drawn id in the PDU. This value is far from what the counter
        // gives early in a run, so finding it unchanged after both calls shows that neither of
        // them got as far as numbering the request.
        pdu->set_request_id(4242);
        EXPECT_EQ(d->send_sync(pdu.get(), target.get()), c.expected);
        ILusSnmpPacketList* list = nullptr;
        EXPECT_EQ(d->send_broad_cast_sync(pdu.get(), target.get(), &list), c.expected);
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(pdu->get_request_id(), 4242);
    }
}

// A USM target of version 3 goes to the SNMPv3 session, which really sends:
// a silent peer times out, and a collection from it is empty but successful.
TEST(SessionDispatcher, UsmVersion3ReachesTheSnmpV3Session) {
    auto d = dispatcher();
    Target target = v3_target(ILusSnmpTarget::VERSION_3);
    Pdu pdu = request(ILusPdu::PDU_GET, {"1.3.6.1.2.1.1.2.0"});
    // Silence is an error for a single send, but not for the broadcast below, where any number of
    // answers is valid, zero included. The same PDU serves both calls, so a time-out must leave it
    // usable.
    EXPECT_EQ(d->send_sync(pdu.get(), target.get()), -203);
    ILusSnmpPacketList* list = nullptr;
    EXPECT_EQ(d->send_broad_cast_sync(pdu.get(), target.get(), &list), 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 0u);
    // The list is created even when nobody answered, and the caller has to release it.
    list->release();
}

// The packet forms select by the packet's target and leave PDU and target in
// the packet.
TEST(SessionDispatcher, PacketFormsKeepTheirContent) {
    auto d = dispatcher();
    TargetSpec conf;
    // Version 3 on a community target is a refused pairing, so the packet forms can be tested
    // without any traffic.
    conf.version = ILusSnmpTarget::VERSION_3;
    Owned<ILusSnmpPacket> packet(lus_create_packet());
    Pdu pdu = request(ILusPdu::PDU_GET, {"1.3.6.1.2.1.1.2.0"});
    Target target = community_target(conf);
    // The raw pointers are kept to compare identity later: the packet must still hold these very
    // objects, not copies. They are only borrowed once the packet has them.
    ILusPdu* raw_pdu = pdu.release();
    ILusSnmpTarget* raw_target = target.release();
    packet->set_pdu(raw_pdu);
    packet->set_target(raw_target);
    ILusSnmpPacketList* list = nullptr;
    EXPECT_EQ(d->send_sync(packet.get()), -2);
    EXPECT_EQ(d->send_broad_cast_sync(packet.get(), &list), -2);
    EXPECT_EQ(packet->get_pdu(), raw_pdu);
    EXPECT_EQ(packet->get_target(), raw_target);

    // A packet without a target gives nothing to select a session by, so it is refused like a null
    // packet.
    Owned<ILusSnmpPacket> empty(lus_create_packet());
    EXPECT_EQ(d->send_sync(empty.get()), -2);
}

TEST(RequestSession, RefusesMissingArguments) {
    Session session(lus_create_request_session());
    ASSERT_NE(session, nullptr);
    TargetSpec conf;
    Target no_address = community_target(conf);
    // Removes the address that community_target() has just set. With no peer to send to, the
    // result must be -2 at once and not a time-out.
    no_address->set_address(nullptr);
    Pdu pdu = request(ILusPdu::PDU_GET, {"1.3.6.1.2.1.1.2.0"});
    ILusSnmpPacketList* list = nullptr;
    EXPECT_EQ(session->send_sync(pdu.get(), no_address.get()), -2);
    EXPECT_EQ(session->send_broad_cast_sync(pdu.get(), no_address.get(), &list), -2);
    EXPECT_EQ(session->send_sync(nullptr, no_address.get()), -2);
    EXPECT_EQ(session->send_broad_cast_sync(static_cast<ILusSnmpPacket*>(nullptr), &list), -2);
}

}  // namespace
