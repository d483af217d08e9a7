/*
 * Keeps the bindings in one growing array of plain pointers, each owned by the list. Because the
 * slots are bare pointers, they are shifted and copied with memmove, memcpy and realloc, and
 * ownership follows the count: a slot below m_count is released by the destructor, one above it is
 * not. The add calls build a binding from an OID and a value, the push calls take a finished one,
 * and both get their room from reserve(). sub_list clones bindings, while take_head moves them.
 */
#include "snmp/model/varbind_list.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "framework/status.h"
#include "snmp/model/owning.h"

using luc::set_status;

namespace {

class CLusVarBindList final : public ILusVarBindList {
public:
    void release() override { delete this; }

    ILusVarBindList* clone(std::int32_t* status) const override {
        // sub_list refuses start 0 on an empty list with kInvalidArg, so an empty list is cloned
        // by making a new one.
        if (m_count == 0) return lus_create_varbind_list(status);
        return sub_list(0, m_count, status);
    }

    bool equals(const ILusVarBindList* other) const override {
        if (other == nullptr || other->count() != m_count) return false;
        for (std::size_t i = 0; i < m_count; ++i) {
            if (!m_items[i]->equals(other->at(i))) return false;
        }
        return true;
    }

    std::size_t count() const override { return m_count; }

    std::int32_t add(ILusOid* oid, ILusValue* value) override { return add_at(oid, value, false); }

    // On failure the binding still belongs to the caller; sub_list relies on this and lets go of
    // its copy only after kOk.
    std::int32_t push_back(ILusVarBind* varbind) override {
        if (varbind == nullptr) return luc::kInvalidArg;
        if (m_count == m_capacity && !reserve(m_count + 1)) return luc::kNoMemory;
        m_items[m_count++] = varbind;
        return luc::kOk;
    }

    std::int32_t add_front(ILusOid* oid, ILusValue* value) override { return add_at(oid, value, true); }

    std::int32_t push_front(ILusVarBind* varbind) override {
        if (varbind == nullptr) return luc::kInvalidArg;
        return insert(0, varbind);
    }

    std::int32_t remove(std::size_t index, ILusVarBind** out) override {
        if (index >= m_count) return luc::kInvalidArg;
        // Owned from here on, so with a null `out` the binding is released on return.
        luc::Owned<ILusVarBind> removed(m_items[index]);
        // Closes the gap: with 5 bindings and index 1, the 3 pointers in slots 2 to 4 move to
        // slots 1 to 3. For the last index nothing moves. The capacity stays as it was.
        std::memmove(m_items + index, m_items + index + 1, (m_count - index - 1) * sizeof *m_items);
        --m_count;
        if (out != nullptr) *out = removed.release();
        return luc::kOk;
    }

    bool take_front(ILusOid** oid, ILusValue** value) override {
        luc::Owned<ILusVarBind> first(pop_front());
        if (!first) return false;
        // Only the OID and value leave; the emptied binding, with its status, is released on
        // return.
        first->take(oid, value);
        return true;
    }

    ILusVarBind* pop_front() override {
        ILusVarBind* first = nullptr;
        // On an empty list remove() fails with its bad-index code, which becomes null here.
        return remove(0, &first) == luc::kOk ? first : nullptr;
    }

    ILusVarBind* at(std::size_t index) const override { return index < m_count ? m_items[index] : nullptr; }

    ILusVarBindList* sub_list(std::size_t start, std::size_t n, std::int32_t* status) const override {
        if (start >= m_count) {
            set_status(status, luc::kInvalidArg);
            return nullptr;
        }
        std::int32_t st = luc::kOk;
        luc::Owned<CLusVarBindList> list(lus::new_object<CLusVarBindList>(&st));
        // Compares n with what is left instead of adding first, so a huge n cannot wrap. With 10
        // bindings and start 4, n = 3 gives end 7, and n = 6 or more gives end 10.
        const std::size_t end = n >= m_count - start ? m_count : start + n;
        for (std::size_t i = start; list != nullptr && i < end && st == luc::kOk; ++i) {
            luc::Owned<ILusVarBind> copy(m_items[i]->clone(&st));
            if (copy != nullptr) {
                st = list->push_back(copy.get());
                if (st == luc::kOk) copy.release();
            }
        }
        return lus::hand_out(std::move(list), st, status);
    }

    ILusVarBindList* take_head(std::size_t n, std::int32_t* status) override {
        luc::Owned<CLusVarBindList> head(new (std::nothrow) CLusVarBindList());
        const std::size_t moved = n < m_count ? n : m_count;
        // The new list gets all its room before any pointer moves, so a failure leaves this list
        // unchanged.
        if (head == nullptr || !head->reserve(moved)) {
            set_status(status, luc::kNoMemory);
            return nullptr;
        }
        // With nothing to move, reserve(0) has allocated nothing and the new list's array is still
        // null, so the copy is skipped.
        if (moved != 0) std::memcpy(head->m_items, m_items, moved * sizeof *m_items);
        head->m_count = moved;
        std::memmove(m_items, m_items + moved, (m_count - moved) * sizeof *m_items);
        // Lowering the count ends this list's ownership of the moved bindings; each pointer now
        // counts in one list only. With 5 bindings and n = 2, the new list has 2 and this one
        // keeps 3, now at positions 0 to 2.
        m_count -= moved;
        set_status(status, luc::kOk);
        return head.release();
    }

    void set_error(std::int32_t error_status, std::int64_t error_index) override {
        for (std::size_t i = 0; i < m_count; ++i) {
            // Index 2 names the binding in slot 1. An index of 0, a negative one or one beyond the
            // count names none, and then every binding gets kVarBindOtherError.
            const bool named = error_index > 0 && static_cast<std::uint64_t>(error_index) == i + 1;
            m_items[i]->set_status(named ? error_status : lus::kVarBindOtherError);
        }
    }

    void set_status_all(std::int32_t status) override {
        for (std::size_t i = 0; i < m_count; ++i) m_items[i]->set_status(status);
    }

    bool reserve(std::size_t needed) {
        if (needed <= m_capacity) return true;
        // Capacity goes 0, 16, 32, 64 and so on, which keeps repeated appends cheap. A need beyond
        // the doubled size is met exactly: from 16, a need of 40 gives 40.
        std::size_t capacity = m_capacity < 16 ? 16 : m_capacity * 2;
        if (capacity < needed) capacity = needed;
        // realloc leaves the old block alone when it fails, so its result is checked before
        // m_items is overwritten; the list stays usable after a false.
        auto* grown = static_cast<ILusVarBind**>(std::realloc(m_items, capacity * sizeof *m_items));
        if (grown == nullptr) return false;
        m_items = grown;
        m_capacity = capacity;
        return true;
    }

private:
    ~CLusVarBindList() override {
        for (std::size_t i = 0; i < m_count; ++i) m_items[i]->release();
        std::free(m_items);
    }

    // The index must be at most m_count; callers pass 0 or m_count, and at m_count the move covers
    // zero bytes.
    std::int32_t insert(std::size_t index, ILusVarBind* varbind) {
        if (!reserve(m_count + 1)) return luc::kNoMemory;
        std::memmove(m_items + index + 1, m_items + index, (m_count - index) * sizeof *m_items);
        m_items[index] = varbind;
        ++m_count;
        return luc::kOk;
    }

    // The OID and value belong to the list once given, also when the binding
    // cannot be made (callers do not release them after a failed add). A NULL
    // value that cannot be made fails the add: a binding without a value would
    // only fail later, at encoding, as an invalid argument.
    std::int32_t add_at(ILusOid* oid, ILusValue* value, bool front) {
        if (oid == nullptr) return luc::kInvalidArg;
        luc::Owned<ILusOid> given_oid(oid);
        luc::Owned<ILusValue> given_value(value);
        // Room is made before the binding, so the later insert() finds it there and does not have
        // to allocate once the binding has taken the pair.
        luc::Owned<ILusVarBind> varbind(reserve(m_count + 1) ? lus_create_varbind(nullptr) : nullptr);
        if (varbind == nullptr) return luc::kNoMemory;
        // set() takes both, also when it fails.
        std::int32_t status = varbind->set(given_oid.release(), given_value.release());
        if (status != luc::kOk) return status;
        status = insert(front ? 0 : m_count, varbind.get());
        // The array holds the pointer now; without this release the binding would be freed on
        // return while still listed.
        if (status == luc::kOk) varbind.release();
        return status;
    }

    // Slots from m_count up to m_capacity are uninitialised and must not be read.
    ILusVarBind** m_items = nullptr;
    std::size_t m_count = 0;
    std::size_t m_capacity = 0;
};

}  // namespace

ILusVarBindList* lus_create_varbind_list(std::int32_t* status) { return lus::new_object<CLusVarBindList>(status); }
