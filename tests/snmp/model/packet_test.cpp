// Packets and the owned lists (packet list, object list) with their iterators.
#include <gtest/gtest.h>

#include <memory>

#include "framework/status.h"
#include "snmp/model/packet.h"
#include "snmp/model/packet_list.h"
#include "framework/owned.h"

namespace {

using luc::Owned;

// Builds a packet that owns a response PDU and a community target. It comes back as a raw pointer,
// so the caller has to give it to an Owned or to a list. The request id is what the list tests use
// to tell packets apart.
ILusSnmpPacket* packet_with_id(std::int32_t id) {
    ILusSnmpPacket* packet = lus_create_packet();
    ILusPdu* pdu = lus_create_pdu();
    pdu->set_type(ILusPdu::PDU_RESPONSE);
    pdu->set_request_id(id);
    packet->set_pdu(pdu);
    ILusSnmpTarget* target = lus_create_target(0);
    target->as_community()->set_community("public");
    packet->set_target(target);
    return packet;
}

TEST(Packet, TakeSetCloneEquals) {
    Owned<ILusSnmpPacket> packet(lus_create_packet());
    EXPECT_EQ(nullptr, packet->get_pdu());
    EXPECT_EQ(nullptr, packet->get_target());
    Owned<ILusSnmpPacket> empty(lus_create_packet());
    // Two packets with neither member set count as equal; comparing with null is simply false.
    EXPECT_TRUE(packet->equals(empty.get()));
    EXPECT_FALSE(packet->equals(nullptr));

    Owned<ILusSnmpPacket> full(packet_with_id(5));
    EXPECT_FALSE(packet->equals(full.get()));
    // Starts at 99 so that the 0 expected below can only have been written by clone.
    std::int32_t status = 99;
    Owned<ILusSnmpPacket> copy(full->clone(&status));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(0, status);
    EXPECT_NE(full->get_pdu(), copy->get_pdu());
    EXPECT_NE(full->get_target(), copy->get_target());
    EXPECT_TRUE(copy->equals(full.get()));
    // Gives the copy id 6 while the original keeps 5, which the check on the taken PDU confirms
    // later.
    copy->get_pdu()->set_request_id(6);
    EXPECT_FALSE(copy->equals(full.get()));

    // take hands the members out and leaves the fields empty.
    Owned<ILusPdu> pdu(full->take_pdu());
    Owned<ILusSnmpTarget> target(full->take_target());
    EXPECT_EQ(nullptr, full->get_pdu());
    EXPECT_EQ(nullptr, full->get_target());
    EXPECT_EQ(5, pdu->get_request_id());
    // Setting a member again releases the one held before (checked by ASan).
    full->set_pdu(pdu.release());
    full->set_pdu(lus_create_pdu());
    full->set_target(target.release());
    full->set_target(nullptr);
    EXPECT_EQ(nullptr, full->get_target());
}

TEST(PacketList, IteratesInInsertionOrderAndErasesWithoutReleasing) {
    Owned<ILusSnmpPacketList> list(lus_create_packet_list());
    ASSERT_EQ(0, list->push_back(packet_with_id(2)));
    ASSERT_EQ(0, list->push_back(packet_with_id(3)));
    // Pushing 2 and 3 at the back and then 1 at the front gives 1, 2, 3, so the id expected in the
    // loop is also the position. A refused null push must leave the count at 3.
    ASSERT_EQ(0, list->push_front(packet_with_id(1)));
    EXPECT_EQ(3u, list->count());
    EXPECT_EQ(luc::kInvalidArg, list->push_back(nullptr));
    EXPECT_EQ(luc::kInvalidArg, list->push_front(nullptr));

    std::int32_t status = 99;
    ILusListIterator* it = list->begin(&status);
    ASSERT_NE(nullptr, it);
    EXPECT_EQ(0, status);
    for (std::int32_t id = 1; id <= 3; ++id) {
        ASSERT_NE(nullptr, list->get(it));
        EXPECT_EQ(id, list->get(it)->get_pdu()->get_request_id());
        list->advance(it);
    }
    EXPECT_EQ(nullptr, list->get(it));
    list->advance(it);  // no move past the end
    EXPECT_EQ(nullptr, list->get(it));
    list->erase(it);    // nothing at the end
    EXPECT_EQ(3u, list->count());

    list->rewind(it);
    list->advance(it);
    // erase only unlinks the packet, so ownership has to be taken from the iterator first. Without
    // this owner the packet with id 2 would leak, and it could not be read after the erase.
    Owned<ILusSnmpPacket> second(list->get(it));
    list->erase(it);
    EXPECT_EQ(2u, list->count());
    EXPECT_EQ(2, second->get_pdu()->get_request_id());
    // After an erase the iterator already stands on the following item, here 3. A loop that erases
    // must not advance as well, or it skips one.
    ASSERT_NE(nullptr, list->get(it));
    EXPECT_EQ(3, list->get(it)->get_pdu()->get_request_id());
    list->rewind(it);
    EXPECT_EQ(1, list->get(it)->get_pdu()->get_request_id());
    list->release_iterator(it);
    EXPECT_EQ(nullptr, list->get(nullptr));

    // Erase the last item, then pop the rest from both ends.
    ILusListIterator* tail = list->begin();
    // The list now holds 1 and 3, so a single advance reaches the tail.
    list->advance(tail);
    Owned<ILusSnmpPacket> last(list->get(tail));
    list->erase(tail);
    EXPECT_EQ(nullptr, list->get(tail));
    tail->release();
    ASSERT_EQ(0, list->push_back(packet_with_id(4)));
    // Removes 4 and leaves 1. No owner is taken as was done before erase: a pop releases the
    // packet itself.
    list->pop_back();
    ILusListIterator* only = list->begin();
    EXPECT_EQ(1, list->get(only)->get_pdu()->get_request_id());
    list->release_iterator(only);
    list->pop_front();
    EXPECT_EQ(0u, list->count());
    // New items after the list ran empty are linked correctly.
    ASSERT_EQ(0, list->push_back(packet_with_id(7)));
    ILusListIterator* again = list->begin();
    EXPECT_EQ(7, list->get(again)->get_pdu()->get_request_id());
    list->release_iterator(again);
}

TEST(PacketList, EmptyListOperations) {
    Owned<ILusSnmpPacketList> list(lus_create_packet_list());
    list->pop_front();
    list->pop_back();
    list->clear();
    EXPECT_EQ(0u, list->count());
    ILusListIterator* it = list->begin();
    // An empty list still gives an iterator, one that is already at the end. Callers detect
    // emptiness through get returning null, not through begin.
    ASSERT_NE(nullptr, it);
    EXPECT_EQ(nullptr, list->get(it));
    list->erase(it);
    list->release_iterator(it);
    EXPECT_EQ(list.get(), list->list_object());
}

TEST(ObjectList, HoldsPdusAndReleasesThemWithTheList) {
    Owned<ILusObjectList> rows(lus_create_object_list());
    for (int i = 0; i < 3; ++i) {
        ILusPdu* pdu = lus_create_pdu();
        pdu->set_request_id(i);
        ASSERT_EQ(0, rows->push_back(pdu));
    }
    EXPECT_EQ(3u, rows->count());
    // Drops the PDU with id 0, taking the count from 3 to 2; clear then removes the other two.
    rows->pop_front();
    EXPECT_EQ(2u, rows->count());
    rows->clear();
    EXPECT_EQ(0u, rows->count());
    ASSERT_EQ(0, rows->push_back(lus_create_pdu()));  // released with the list

    // The list template also takes a list type as its element, so a whole varbind list counts as
    // one item.
    Owned<ILusList<ILusVarBindList>> lists(lus_create_list<ILusVarBindList>());
    ASSERT_NE(nullptr, lists);
    ASSERT_EQ(0, lists->push_back(lus_create_varbind_list()));
    EXPECT_EQ(1u, lists->count());
}

}  // namespace
