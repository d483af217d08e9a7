// Doubly linked list of owned items with a count, walked with iterator
// objects. One list shape serves several item types: the list only needs the
// item's own release(). Items are added without copying (the list takes them).
//   ILusSnmpPacketList: broadcast replies, one packet per answering device.
//   ILusObjectList:     the PDUs of a walk or of a split request.
//   ILusList<T>:        the same shape for other items (see lus_create_list).
#pragma once

#include <cstdint>

#include "snmp/model/packet.h"
#include "snmp/model/pdu.h"
#include "snmp/model/varbind_list.h"

// Points at one node of a list, or at its end.
class ILusListIterator {
public:
    virtual void release() = 0;

protected:
    virtual ~ILusListIterator() = default;
};

template <class T>
class ILusList {
public:
    // null -> -2; -3 when no node can be allocated (the item is not taken).
    virtual std::int32_t push_front(T* item) = 0;
    virtual std::int32_t push_back(T* item) = 0;
    // Remove and release the first / last item; nothing when empty.
    virtual void pop_front() = 0;
    virtual void pop_back() = 0;
    virtual void clear() = 0;
    virtual std::size_t count() const = 0;
    // New iterator at the first item (at the end for an empty list), or null
    // with -3.
    virtual ILusListIterator* begin(std::int32_t* status = nullptr) = 0;
    virtual void rewind(ILusListIterator* it) = 0;
    virtual void release_iterator(ILusListIterator* it) = 0;
    // Lends the item at the iterator; null at the end or for a null iterator.
    virtual T* get(ILusListIterator* it) const = 0;
    // Moves to the next item; no move at the end.
    virtual void advance(ILusListIterator* it) = 0;
    // Unlinks the item at the iterator without releasing it (the caller takes
    // it over) and moves the iterator to the next item; nothing at the end.
    // Other iterators on the same item become invalid.
    virtual void erase(ILusListIterator* it) = 0;
    // The list object behind the interface.
    virtual void* list_object() = 0;
    // Deletes the list, releasing every item.
    virtual void release() = 0;

protected:
    virtual ~ILusList() = default;
};

class ILusSnmpPacketList : public ILusList<ILusSnmpPacket> {};
class ILusObjectList : public ILusList<ILusPdu> {};

// Empty lists, or null with -3.
ILusSnmpPacketList* lus_create_packet_list(std::int32_t* status = nullptr);
ILusObjectList* lus_create_object_list(std::int32_t* status = nullptr);
// Lists of other items; available for ILusSnmpPacket, ILusPdu, ILusVarBindList
// and ILusVarBind.
template <class T>
ILusList<T>* lus_create_list(std::int32_t* status = nullptr);
