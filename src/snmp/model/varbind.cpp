/*
 * Holds an OID and a value through owning pointers, either of which may be null, beside a plain
 * status number. Objects come in through the setters, and leave through take or die with the
 * binding. A pointer lent by a getter is therefore good only until that member is replaced, taken
 * or released.
 */
#include "snmp/model/varbind.h"

#include <utility>

#include "framework/status.h"
#include "snmp/model/object_cache.h"
#include "snmp/model/owning.h"

namespace {

// Two absent values are equal, an absent and a present one are not; equals() is reached only with
// both present.
bool same_value(const ILusValue* a, const ILusValue* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return a->equals(b);
}

class CLusVarBind final : public ILusVarBind, public CLusRecycled {
public:
    void release() override { delete this; }

    ILusVarBind* clone(std::int32_t* status) const override {
        luc::Owned<CLusVarBind> copy(lus::new_object<CLusVarBind>(status));
        if (!copy) return nullptr;
        // The value is cloned only when the OID clone worked. Until hand_out the copy is owned
        // locally, so a failure on the second step also frees the OID already cloned.
        std::int32_t st = lus::clone_into(m_oid.get(), copy->m_oid);
        if (st == luc::kOk) st = lus::clone_into(m_value.get(), copy->m_value);
        return lus::hand_out(std::move(copy), st, status);
    }

    bool equals(const ILusVarBind* other) const override {
        if (other == nullptr) return false;
        const ILusOid* other_oid = other->get_oid();
        const bool oids_equal = m_oid == nullptr || other_oid == nullptr
                                    ? m_oid.get() == other_oid
                                    : m_oid->equals(other_oid);
        // The status counts too: a binding with status 100 differs from its own clone, which
        // starts at 0.
        return oids_equal && same_value(m_value.get(), other->get_value()) && m_status == other->get_status();
    }

    std::int32_t set(ILusOid* oid, ILusValue* value) override {
        set_oid(oid);
        std::int32_t st = luc::kOk;
        // The OID is already stored at this point, so when the NULL value cannot be made the
        // binding keeps the new OID and set_value(nullptr) drops the old value.
        if (value == nullptr) value = lus_create_value(ILusValue::SYNTAX_NULL, &st);
        set_value(value);
        return st;
    }

    std::int32_t set_pair(ILusOid* oid, ILusValue* value) override { return set(oid, value); }

    void take(ILusOid** oid, ILusValue** value) override {
        if (oid != nullptr) {
            *oid = m_oid.release();
        } else {
            m_oid.reset();
        }
        if (value != nullptr) {
            *value = m_value.release();
        } else {
            m_value.reset();
        }
    }

    void set_oid(ILusOid* oid) override { lus::replace(m_oid, oid); }
    void set_value(ILusValue* value) override { lus::replace(m_value, value); }

    ILusOid* get_oid() const override { return m_oid.get(); }
    ILusValue* get_value() const override { return m_value.get(); }
    std::int32_t get_status() const override { return m_status; }
    void set_status(std::int32_t status) override { m_status = status; }

private:
    // Private, so code outside the class cannot delete a binding or put one on the stack; its life
    // ends through release().
    ~CLusVarBind() override = default;

    luc::Owned<ILusOid> m_oid;
    luc::Owned<ILusValue> m_value;
    std::int32_t m_status = 0;
};

}  // namespace

ILusVarBind* lus_create_varbind(std::int32_t* status) { return lus::new_object<CLusVarBind>(status); }
