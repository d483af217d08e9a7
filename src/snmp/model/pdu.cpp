/*
 * Keeps a PDU's header numbers together with the objects it owns: the binding list, the time stamp
 * and the enterprise. The list is made on the first add or push, so a PDU without bindings has a
 * null list, and the removing calls accept that. Copying goes through copy_header and then the
 * list, and clone is the same path applied to a fresh PDU. Replacing a member releases the old
 * object, so pointers lent by the getters end with it.
 */
#include "snmp/model/pdu.h"

#include <utility>

#include "framework/status.h"
#include "snmp/model/owning.h"

namespace {

// Two absent values are equal, and an absent one never equals a present one.
bool same_value(const ILusValue* a, const ILusValue* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return a->equals(b);
}

class CLusPdu final : public ILusPdu {
public:
    void release() override { delete this; }

    // The request id is left as it was. The error status becomes -1 here, while a newly created
    // PDU starts with 0.
    void reset() override {
        m_list.reset();
        m_timestamp.reset();
        m_enterprise.reset();
        m_type = PDU_NONE;
        m_error_status = -1;
        m_error_index = 0;
    }

    ILusPdu* clone(std::int32_t* status) const override {
        luc::Owned<CLusPdu> copy(lus::new_object<CLusPdu>(status));
        if (!copy) return nullptr;
        // The copy starts empty, so nothing from an earlier state can mix with what assign brings
        // over.
        const std::int32_t st = copy->assign(this);
        return lus::hand_out(std::move(copy), st, status);
    }

    // Not all or nothing: when a later clone fails, the header fields copied before it keep their
    // new values. Only clone hides this, by dropping the unfinished copy.
    std::int32_t assign(const ILusPdu* other) override {
        if (other == nullptr) return luc::kInvalidArg;
        std::int32_t st = copy_header(other);
        if (st != luc::kOk) return st;
        const ILusVarBindList* list = other->get_varbind_list();
        if (list == nullptr) {
            // The other has no list, so none is set.
            return luc::kOk;
        }
        // The clone is finished before the present list is released, so a failure leaves that list
        // in place.
        ILusVarBindList* copy = list->clone(&st);
        if (copy == nullptr) return st != luc::kOk ? st : luc::kNoMemory;
        set_varbind_list(copy);
        return luc::kOk;
    }

    std::int32_t copy_header(const ILusPdu* other) override {
        if (other == nullptr) return luc::kInvalidArg;
        // The numbers are written before the clones are tried, so they have changed even when this
        // returns an error. A time stamp or enterprise the other PDU lacks leaves the one held
        // here untouched.
        m_type = other->get_type();
        m_request_id = other->get_request_id();
        m_error_status = other->get_error_status();
        m_error_index = other->get_error_index();
        std::int32_t st = luc::kOk;
        if (const ILusValue* stamp = other->get_timestamp()) {
            ILusValue* copy = stamp->clone(&st);
            if (copy == nullptr) return st;
            lus::replace(m_timestamp, copy);
        }
        if (const ILusOid* enterprise = other->get_enterprise()) {
            ILusOid* copy = enterprise->clone(&st);
            if (copy == nullptr) return st;
            lus::replace(m_enterprise, copy);
        }
        return luc::kOk;
    }

    // What is compared depends on the type. Traps compare time stamp and enterprise and ignore the
    // request id and error fields; other types do the reverse, so two GETs with ids 7 and 8 differ
    // even with equal bindings. A PDU of type PDU_NONE equals nothing, not even itself.
    bool equals(const ILusPdu* other) const override {
        if (other == nullptr || m_type == PDU_NONE || other->get_type() != m_type) return false;
        if (m_type == PDU_TRAP) {
            if (!same_value(m_timestamp.get(), other->get_timestamp())) return false;
            const ILusOid* enterprise = other->get_enterprise();
            if (m_enterprise == nullptr || enterprise == nullptr) {
                if (m_enterprise.get() != enterprise) return false;
            } else if (!m_enterprise->equals(enterprise)) {
                return false;
            }
        } else if (m_request_id != other->get_request_id() || m_error_index != other->get_error_index() ||
                   m_error_status != other->get_error_status()) {
            return false;
        }
        const ILusVarBindList* list = other->get_varbind_list();
        // A missing list and an empty one are not equal: with one side null, only null on the
        // other side matches.
        if (m_list == nullptr || list == nullptr) return m_list.get() == list;
        return m_list->equals(list);
    }

    std::int32_t get_type() const override { return m_type; }
    void set_type(std::int32_t type) override { m_type = type; }
    ILusVarBindList* get_varbind_list() const override { return m_list.get(); }
    void set_varbind_list(ILusVarBindList* list) override { lus::replace(m_list, list); }
    ILusVarBindList* take_varbind_list() override { return m_list.release(); }

    std::int32_t add(ILusOid* oid, ILusValue* value) override { return add_at(oid, value, false); }

    // When the list can't be made, the varbind is not passed on and stays with the caller, unlike
    // the OID and value given to add.
    std::int32_t push_back(ILusVarBind* varbind) override {
        const std::int32_t st = ensure_list();
        return st != luc::kOk ? st : m_list->push_back(varbind);
    }

    std::int32_t add_front(ILusOid* oid, ILusValue* value) override { return add_at(oid, value, true); }

    std::int32_t push_front(ILusVarBind* varbind) override {
        const std::int32_t st = ensure_list();
        return st != luc::kOk ? st : m_list->push_front(varbind);
    }

    // Without a list this returns false and writes neither out pointer.
    bool take_front(ILusOid** oid, ILusValue** value) override {
        return m_list != nullptr && m_list->take_front(oid, value);
    }

    ILusVarBind* pop_front() override { return m_list != nullptr ? m_list->pop_front() : nullptr; }

    std::int32_t get_request_id() const override { return m_request_id; }
    std::int32_t get_error_status() const override { return m_error_status; }
    std::int64_t get_error_index() const override { return m_error_index; }
    void set_request_id(std::int32_t id) override { m_request_id = id; }
    void set_error_status(std::int32_t status) override { m_error_status = status; }
    void set_error_index(std::int64_t index) override { m_error_index = index; }
    ILusValue* get_timestamp() const override { return m_timestamp.get(); }
    ILusOid* get_enterprise() const override { return m_enterprise.get(); }
    ILusValue* take_timestamp() override { return m_timestamp.release(); }
    ILusOid* take_enterprise() override { return m_enterprise.release(); }

    std::int32_t set_timestamp(ILusValue* value) override {
        // On a refusal the caller still owns the value; ownership passes only when 0 is returned.
        if (value == nullptr || value->get_syntax() != ILusValue::SYNTAX_TIMETICKS) return luc::kInvalidArg;
        lus::replace(m_timestamp, value);
        return luc::kOk;
    }

    std::int32_t set_enterprise(ILusValue* value) override {
        if (value == nullptr || value->get_syntax() != ILusValue::SYNTAX_OID || value->as_oid() == nullptr) {
            return luc::kInvalidArg;
        }
        // The OID side belongs to the same object as the value, so storing it takes over the whole
        // object. The caller must not release the value afterwards.
        lus::replace(m_enterprise, value->as_oid());
        return luc::kOk;
    }

private:
    // Private, so code outside the class can't delete a PDU directly or put one on the stack;
    // release() is the way to end it.
    ~CLusPdu() override = default;

    std::int32_t ensure_list() {
        if (m_list != nullptr) return luc::kOk;
        // Created without a status pointer, so any failure is reported as kNoMemory.
        m_list.reset(lus_create_varbind_list());
        return m_list != nullptr ? luc::kOk : luc::kNoMemory;
    }

    // The OID and value are given to the PDU: never left with the caller,
    // also when the list cannot be made.
    std::int32_t add_at(ILusOid* oid, ILusValue* value, bool front) {
        // The handles take both objects before anything can fail, so the early return below
        // releases them.
        luc::Owned<ILusOid> given_oid(oid);
        luc::Owned<ILusValue> given_value(value);
        const std::int32_t st = ensure_list();
        if (st != luc::kOk) return st;
        // Ownership leaves the handles only in the call itself; from there the list answers for
        // both objects.
        return front ? m_list->add_front(given_oid.release(), given_value.release())
                     : m_list->add(given_oid.release(), given_value.release());
    }

    std::int32_t m_type = PDU_NONE;
    luc::Owned<ILusVarBindList> m_list;
    std::int32_t m_request_id = 0;
    std::int32_t m_error_status = 0;
    std::int64_t m_error_index = 0;
    luc::Owned<ILusValue> m_timestamp;
    luc::Owned<ILusOid> m_enterprise;
};

}  // namespace

ILusPdu* lus_create_pdu(std::int32_t* status) { return lus::new_object<CLusPdu>(status); }
