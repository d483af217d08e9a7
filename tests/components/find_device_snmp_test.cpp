// Find-device component: the sysObjectID GET to one agent, to a broadcast
// address of a private test network, and to nobody.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "components/find_device_snmp.h"
#include "snmp/model/oid.h"
#include "snmp/model/packet_list.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"
#include "snmp/model/value.h"
#include "support/netns.h"
#include "support/snmpd_agent.h"

namespace {

using zil_test::NetnsScope;
using zil_test::SnmpdAgent;
using zil_test::TestNetwork;

// Holds copies of the texts, so an answer stays valid after the packet list it came from is
// released.
struct Answer {
    std::string address;
    std::string oid;
    std::string value;
};

// Reads only the first varbind of each packet, which is enough because ready() asks for a single
// OID. A null from get() ends the loop. The packets still belong to the list; the iterator and
// each text buffer are released here.
std::vector<Answer> answers_of(ILusSnmpPacketList* list) {
    std::vector<Answer> out;
    ILusListIterator* it = list->begin();
    for (ILusSnmpPacket* p = list->get(it); p != nullptr; list->advance(it), p = list->get(it)) {
        Answer a;
        const char* addr = p->get_target()->get_address()->get_address_text();
        // A std::string must not be built from a null pointer, so a missing text becomes an empty
        // string.
        a.address = addr != nullptr ? addr : "";
        ILusVarBind* vb = p->get_pdu()->get_varbind_list()->at(0);
        a.oid = vb->get_oid()->text();
        ILusBuffer* text = vb->get_value()->to_text();
        a.value = text->data() != nullptr ? text->data() : "";
        text->release();
        out.push_back(a);
    }
    list->release_iterator(it);
    return out;
}

// The caller owns the returned component and must release it.
ILucFindDeviceSnmp* ready(const char* address, std::uint16_t port, int timeout_ms) {
    ILucFindDeviceSnmp* find = luc_create_find_device_snmp();
    EXPECT_NE(find, nullptr);
    EXPECT_EQ(find->init({.address = address, .port = port, .timeout = timeout_ms}), 0);
    // Given without an instance; the answer comes back for 1.3.6.1.2.1.1.2.0.
    EXPECT_EQ(find->add_oid_string("1.3.6.1.2.1.1.2"), 0);
    return find;
}

TEST(FindDeviceSnmp, OneAgentAnswersWithItsSysObjectId) {
    SnmpdAgent agent;
    ASSERT_TRUE(agent.ok()) << agent.error();
    ILucFindDeviceSnmp* find = ready("127.0.0.1", agent.port(), 300);
    ILusSnmpPacketList* list = nullptr;
    ASSERT_EQ(find->send_broad_cast(&list), 0);
    ASSERT_NE(list, nullptr);
    const auto answers = answers_of(list);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].oid, "1.3.6.1.2.1.1.2.0");
    EXPECT_EQ(answers[0].value, "1.3.6.1.4.1.297.1.11.93.1.38.4.1");
    list->release();
    find->release();
}

TEST(FindDeviceSnmp, NobodyAnswersGivesAnEmptyList) {
    // Silence is not an error here: the send still returns 0 and hands out a list, which has to be
    // released even when empty.
    ILucFindDeviceSnmp* find = ready("127.0.0.1", 9, 200);
    ILusSnmpPacketList* list = nullptr;
    ASSERT_EQ(find->send_broad_cast(&list), 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 0u);
    list->release();
    find->release();
}

TEST(FindDeviceSnmp, BroadcastCollectsEveryAgentOnce) {
    TestNetwork net(3);
    ZIL_REQUIRE_NETNS(net);
    // Bound to the wildcard address because a socket bound to one unicast address would not
    // receive datagrams sent to 255.255.255.255. Separate namespaces let both agents use port 161.
    SnmpdAgent a1(SnmpdAgent::Options::in_namespace(net.name(1), "0.0.0.0", 161));
    SnmpdAgent a2(SnmpdAgent::Options::in_namespace(net.name(2), "0.0.0.0", 161));
    ASSERT_TRUE(a1.ok()) << a1.error();
    ASSERT_TRUE(a2.ok()) << a2.error();
    // Entered before the component sends, so that the broadcast leaves from namespace 0 and
    // reaches the other two.
    NetnsScope inside(net.name(0));
    ASSERT_TRUE(inside.ok()) << inside.error();

    ILucFindDeviceSnmp* find = ready("255.255.255.255", 161, 500);
    ILusSnmpPacketList* list = nullptr;
    ASSERT_EQ(find->send_broad_cast(&list), 0);
    ASSERT_NE(list, nullptr);
    std::set<std::string> senders;
    for (const Answer& a : answers_of(list)) senders.insert(a.address);
    EXPECT_EQ(senders, (std::set<std::string>{TestNetwork::ipv4(1), TestNetwork::ipv4(2)}));
    // The set hides duplicates: an agent listed twice would still give two senders, but a count of
    // 3.
    EXPECT_EQ(list->count(), 2u);
    list->release();
    find->release();
}

TEST(FindDeviceSnmp, ChecksArguments) {
    ILucFindDeviceSnmp* find = luc_create_find_device_snmp();
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->send_broad_cast(nullptr), -2);
    ASSERT_EQ(find->init({.address = "0000000a:ffffffffffff",
                          .transport = ILucNetworkAddress::PROTOCOL_IPX,
                          .port = 36879,
                          .timeout = 100}),
              0);
    EXPECT_EQ(find->add_oid_string("1..2"), -2);
    ILucNetworkAddress::EProtocol p = ILucNetworkAddress::PROTOCOL_NONE;
    // The protocol follows from the text passed in, not from the IPX address given to init.
    EXPECT_EQ(find->get_protocol("ff02::1", &p), 0);
    EXPECT_EQ(p, ILucNetworkAddress::PROTOCOL_UDP6);
    find->release();
}

}  // namespace
