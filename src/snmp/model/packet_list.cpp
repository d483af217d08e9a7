/*
 * Implements one doubly linked list as a template and creates it for several item types. Nodes
 * point to items the list owns, and removal either releases the item (pop and clear) or leaves it
 * to the caller (erase). Iterators are separate heap objects that hold a bare node pointer and are
 * not registered with the list. An iterator must therefore not be used once its node has been
 * removed through another call.
 */
#include "snmp/model/packet_list.h"

#include <new>

#include "framework/status.h"

namespace {

template <class T>
struct CLusListNode {
    T* item;
    CLusListNode* prev;
    CLusListNode* next;
};

template <class T>
class CLusListIterator final : public ILusListIterator {
public:
    void release() override { delete this; }
    // A node pushed behind the last one is still reached from an iterator standing on that last
    // node, but an iterator already at the end stays there until rewind.
    CLusListNode<T>* node = nullptr;  // null: at the end
};

// TInterface is the base to implement, so the same code can serve ILusSnmpPacketList and plain
// ILusList<ILusSnmpPacket>, which are different types.
template <class T, class TInterface>
class CLusList final : public TInterface {
public:
    using Node = CLusListNode<T>;
    using Iterator = CLusListIterator<T>;

    ~CLusList() override { clear(); }

    std::int32_t push_front(T* item) override {
        if (item == nullptr) return luc::kInvalidArg;
        // The node is complete before the list is touched, so a failed allocation changes nothing.
        // Pushing B in front of A builds {B, null, A}, then sets A's prev and the head to B; in an
        // empty list the new node becomes the tail as well.
        Node* node = new (std::nothrow) Node{item, nullptr, m_head};
        if (node == nullptr) return luc::kNoMemory;
        if (m_head != nullptr) {
            m_head->prev = node;
        } else {
            m_tail = node;
        }
        m_head = node;
        ++m_count;
        return luc::kOk;
    }

    std::int32_t push_back(T* item) override {
        if (item == nullptr) return luc::kInvalidArg;
        Node* node = new (std::nothrow) Node{item, m_tail, nullptr};
        if (node == nullptr) return luc::kNoMemory;
        if (m_tail != nullptr) {
            m_tail->next = node;
        } else {
            m_head = node;
        }
        m_tail = node;
        ++m_count;
        return luc::kOk;
    }

    void pop_front() override {
        if (m_head != nullptr) unlink_release(m_head);
    }

    void pop_back() override {
        if (m_tail != nullptr) unlink_release(m_tail);
    }

    void clear() override {
        while (m_head != nullptr) unlink_release(m_head);
    }

    std::size_t count() const override { return m_count; }

    ILusListIterator* begin(std::int32_t* status) override {
        auto* it = new (std::nothrow) Iterator();
        if (it == nullptr) {
            luc::set_status(status, luc::kNoMemory);
            return nullptr;
        }
        it->node = m_head;
        luc::set_status(status, luc::kOk);
        return it;
    }

    void rewind(ILusListIterator* it) override {
        // The cast is unchecked: the iterator must come from a list with the same item type.
        // Rewinding uses the current head, so items pushed to the front since begin are included.
        if (it != nullptr) static_cast<Iterator*>(it)->node = m_head;
    }

    void release_iterator(ILusListIterator* it) override {
        if (it != nullptr) it->release();
    }

    T* get(ILusListIterator* it) const override {
        if (it == nullptr) return nullptr;
        Node* node = static_cast<Iterator*>(it)->node;
        return node != nullptr ? node->item : nullptr;
    }

    void advance(ILusListIterator* it) override {
        if (it == nullptr) return;
        auto* iterator = static_cast<Iterator*>(it);
        if (iterator->node != nullptr) iterator->node = iterator->node->next;
    }

    void erase(ILusListIterator* it) override {
        if (it == nullptr) return;
        auto* iterator = static_cast<Iterator*>(it);
        Node* node = iterator->node;
        if (node == nullptr) return;
        // The iterator moves on before the node is deleted, because next can't be read afterwards.
        // A loop that erases must not also call advance for that step, or it skips an item.
        iterator->node = node->next;
        unlink(node);
        delete node;
    }

    void* list_object() override { return this; }
    void release() override { delete this; }

private:
    // Closes the gap around the node without freeing it. Removing B from A, B, C joins A and C;
    // removing the only node sets both head and tail to null.
    void unlink(Node* node) {
        if (node->prev != nullptr) {
            node->prev->next = node->next;
        } else {
            m_head = node->next;
        }
        if (node->next != nullptr) {
            node->next->prev = node->prev;
        } else {
            m_tail = node->prev;
        }
        --m_count;
    }

    // Unlinks and frees the node, then releases its item.
    void unlink_release(Node* node) {
        // The item is saved first because the node is gone by the time it is released. By then the
        // list is already consistent, with the node out of the chain and the count lowered.
        T* item = node->item;
        unlink(node);
        delete node;
        item->release();
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    std::size_t m_count = 0;
};

template <class T, class TInterface>
TInterface* create_list(std::int32_t* status) {
    auto* list = new (std::nothrow) CLusList<T, TInterface>();
    luc::set_status(status, list != nullptr ? luc::kOk : luc::kNoMemory);
    return list;
}

}  // namespace

ILusSnmpPacketList* lus_create_packet_list(std::int32_t* status) {
    return create_list<ILusSnmpPacket, ILusSnmpPacketList>(status);
}

ILusObjectList* lus_create_object_list(std::int32_t* status) { return create_list<ILusPdu, ILusObjectList>(status); }

template <class T>
ILusList<T>* lus_create_list(std::int32_t* status) {
    return create_list<T, ILusList<T>>(status);
}

// The template body is visible only here, so each item type offered to callers needs its own
// instantiation; another type would compile against the header but fail to link.
template ILusList<ILusSnmpPacket>* lus_create_list<ILusSnmpPacket>(std::int32_t*);
template ILusList<ILusPdu>* lus_create_list<ILusPdu>(std::int32_t*);
template ILusList<ILusVarBindList>* lus_create_list<ILusVarBindList>(std::int32_t*);
template ILusList<ILusVarBind>* lus_create_list<ILusVarBind>(std::int32_t*);
