#include "snmp/model/varbind.h"

#include <new>

#include "framework/status.h"
#include "snmp/model/object_cache.h"


namespace {

bool same_value(const ILusValue* a, const ILusValue* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return a->equals(b);
}

class CLusVarBind final : public ILusVarBind, public CLusRecycled {
public:
    void release() override { delete this; }

    ILusVarBind* clone(std::int32_t* status) const override {
        std::int32_t st = luc::kOk;
        CLusVarBind* copy = new (std::nothrow) CLusVarBind();
        if (copy == nullptr) {
            luc::set_status(status, luc::kNoMemory);
            return nullptr;
        }
        if (m_oid != nullptr) {
            copy->m_oid = m_oid->clone(&st);
            if (copy->m_oid == nullptr) st = st != luc::kOk ? st : luc::kNoMemory;
        }
        if (st == luc::kOk && m_value != nullptr) {
            copy->m_value = m_value->clone(&st);
            if (copy->m_value == nullptr) st = st != luc::kOk ? st : luc::kNoMemory;
        }
        if (st != luc::kOk) {
            copy->release();
            luc::set_status(status, st);
            return nullptr;
        }
        luc::set_status(status, luc::kOk);
        return copy;
    }

    bool equals(const ILusVarBind* other) const override {
        if (other == nullptr) return false;
        const ILusOid* other_oid = other->get_oid();
        const bool oids_equal = m_oid == nullptr || other_oid == nullptr
                                    ? m_oid == other_oid
                                    : m_oid->equals(other_oid);
        return oids_equal && same_value(m_value, other->get_value()) && m_status == other->get_status();
    }

    std::int32_t set(ILusOid* oid, ILusValue* value) override {
        set_oid(oid);
        std::int32_t st = luc::kOk;
        if (value == nullptr) value = lus_create_value(ILusValue::SYNTAX_NULL, &st);
        set_value(value);
        return st;
    }

    std::int32_t set_pair(ILusOid* oid, ILusValue* value) override { return set(oid, value); }

    void take(ILusOid** oid, ILusValue** value) override {
        if (oid != nullptr) {
            *oid = m_oid;
        } else if (m_oid != nullptr) {
            m_oid->release();
        }
        if (value != nullptr) {
            *value = m_value;
        } else if (m_value != nullptr) {
            m_value->release();
        }
        m_oid = nullptr;
        m_value = nullptr;
    }

    // Giving back the member already held keeps it (releasing it would leave
    // the binding pointing at freed memory).
    void set_oid(ILusOid* oid) override {
        if (oid == m_oid) return;
        if (m_oid != nullptr) m_oid->release();
        m_oid = oid;
    }

    void set_value(ILusValue* value) override {
        if (value == m_value) return;
        if (m_value != nullptr) m_value->release();
        m_value = value;
    }

    ILusOid* get_oid() const override { return m_oid; }
    ILusValue* get_value() const override { return m_value; }
    std::int32_t get_status() const override { return m_status; }
    void set_status(std::int32_t status) override { m_status = status; }

private:
    ~CLusVarBind() override {
        if (m_oid != nullptr) m_oid->release();
        if (m_value != nullptr) m_value->release();
    }

    ILusOid* m_oid = nullptr;
    ILusValue* m_value = nullptr;
    std::int32_t m_status = 0;
};

}  // namespace

ILusVarBind* lus_create_varbind(std::int32_t* status) {
    ILusVarBind* varbind = new (std::nothrow) CLusVarBind();
    luc::set_status(status, varbind != nullptr ? luc::kOk : luc::kNoMemory);
    return varbind;
}
