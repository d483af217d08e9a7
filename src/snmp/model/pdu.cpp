#include "snmp/model/pdu.h"

#include <new>

#include "framework/status.h"

using luc::set_status;

namespace {

bool same_value(const ILusValue* a, const ILusValue* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return a->equals(b);
}

class CLusPdu final : public ILusPdu {
public:
    void release() override { delete this; }

    void reset() override {
        set_varbind_list(nullptr);
        drop_timestamp();
        drop_enterprise();
        m_type = PDU_NONE;
        m_error_status = -1;
        m_error_index = 0;
    }

    ILusPdu* clone(std::int32_t* status) const override {
        CLusPdu* copy = new (std::nothrow) CLusPdu();
        if (copy == nullptr) {
            set_status(status, luc::kNoMemory);
            return nullptr;
        }
        const std::int32_t st = copy->assign(this);
        if (st != luc::kOk) {
            copy->release();
            set_status(status, st);
            return nullptr;
        }
        set_status(status, luc::kOk);
        return copy;
    }

    std::int32_t assign(const ILusPdu* other) override {
        if (other == nullptr) return luc::kInvalidArg;
        std::int32_t st = copy_header(other);
        if (st != luc::kOk) return st;
        const ILusVarBindList* list = other->get_varbind_list();
        if (list == nullptr) {
            // The other has no list, so none is set.
            return luc::kOk;
        }
        ILusVarBindList* copy = list->clone(&st);
        if (copy == nullptr) return st != luc::kOk ? st : luc::kNoMemory;
        set_varbind_list(copy);
        return luc::kOk;
    }

    std::int32_t copy_header(const ILusPdu* other) override {
        if (other == nullptr) return luc::kInvalidArg;
        m_type = other->get_type();
        m_request_id = other->get_request_id();
        m_error_status = other->get_error_status();
        m_error_index = other->get_error_index();
        std::int32_t st = luc::kOk;
        if (const ILusValue* stamp = other->get_timestamp()) {
            ILusValue* copy = stamp->clone(&st);
            if (copy == nullptr) return st;
            replace_timestamp(copy);
        }
        if (const ILusOid* enterprise = other->get_enterprise()) {
            ILusOid* copy = enterprise->clone(&st);
            if (copy == nullptr) return st;
            replace_enterprise(copy);
        }
        return luc::kOk;
    }

    bool equals(const ILusPdu* other) const override {
        if (other == nullptr || m_type == PDU_NONE || other->get_type() != m_type) return false;
        if (m_type == PDU_TRAP) {
            if (!same_value(m_timestamp, other->get_timestamp())) return false;
            const ILusOid* enterprise = other->get_enterprise();
            if (m_enterprise == nullptr || enterprise == nullptr) {
                if (m_enterprise != enterprise) return false;
            } else if (!m_enterprise->equals(enterprise)) {
                return false;
            }
        } else if (m_request_id != other->get_request_id() || m_error_index != other->get_error_index() ||
                   m_error_status != other->get_error_status()) {
            return false;
        }
        const ILusVarBindList* list = other->get_varbind_list();
        if (m_list == nullptr || list == nullptr) return m_list == list;
        return m_list->equals(list);
    }

    std::int32_t get_type() const override { return m_type; }
    void set_type(std::int32_t type) override { m_type = type; }
    ILusVarBindList* get_varbind_list() const override { return m_list; }

    void set_varbind_list(ILusVarBindList* list) override {
        if (list == m_list) return;
        if (m_list != nullptr) m_list->release();
        m_list = list;
    }

    ILusVarBindList* take_varbind_list() override {
        ILusVarBindList* list = m_list;
        m_list = nullptr;
        return list;
    }

    std::int32_t add(ILusOid* oid, ILusValue* value) override {
        const std::int32_t st = ensure_list();
        if (st == luc::kOk) return m_list->add(oid, value);
        if (oid != nullptr) oid->release();  // given to the PDU: never left with the caller
        if (value != nullptr) value->release();
        return st;
    }

    std::int32_t push_back(ILusVarBind* varbind) override {
        const std::int32_t st = ensure_list();
        return st != luc::kOk ? st : m_list->push_back(varbind);
    }

    std::int32_t add_front(ILusOid* oid, ILusValue* value) override {
        const std::int32_t st = ensure_list();
        if (st == luc::kOk) return m_list->add_front(oid, value);
        if (oid != nullptr) oid->release();  // given to the PDU: never left with the caller
        if (value != nullptr) value->release();
        return st;
    }

    std::int32_t push_front(ILusVarBind* varbind) override {
        const std::int32_t st = ensure_list();
        return st != luc::kOk ? st : m_list->push_front(varbind);
    }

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
    ILusValue* get_timestamp() const override { return m_timestamp; }
    ILusOid* get_enterprise() const override { return m_enterprise; }

    ILusValue* take_timestamp() override {
        ILusValue* stamp = m_timestamp;
        m_timestamp = nullptr;
        return stamp;
    }

    ILusOid* take_enterprise() override {
        ILusOid* enterprise = m_enterprise;
        m_enterprise = nullptr;
        return enterprise;
    }

    std::int32_t set_timestamp(ILusValue* value) override {
        if (value == nullptr || value->get_syntax() != ILusValue::SYNTAX_TIMETICKS) return luc::kInvalidArg;
        replace_timestamp(value);
        return luc::kOk;
    }

    std::int32_t set_enterprise(ILusValue* value) override {
        if (value == nullptr || value->get_syntax() != ILusValue::SYNTAX_OID || value->as_oid() == nullptr) {
            return luc::kInvalidArg;
        }
        replace_enterprise(value->as_oid());
        return luc::kOk;
    }

private:
    ~CLusPdu() override {
        if (m_list != nullptr) m_list->release();
        drop_timestamp();
        drop_enterprise();
    }

    std::int32_t ensure_list() {
        if (m_list != nullptr) return luc::kOk;
        std::int32_t st = luc::kOk;
        m_list = lus_create_varbind_list(&st);
        return m_list != nullptr ? luc::kOk : luc::kNoMemory;
    }

    void replace_timestamp(ILusValue* value) {
        if (value == m_timestamp) return;
        drop_timestamp();
        m_timestamp = value;
    }

    void replace_enterprise(ILusOid* oid) {
        if (oid == m_enterprise) return;
        drop_enterprise();
        m_enterprise = oid;
    }

    void drop_timestamp() {
        if (m_timestamp != nullptr) m_timestamp->release();
        m_timestamp = nullptr;
    }

    void drop_enterprise() {
        if (m_enterprise != nullptr) m_enterprise->release();
        m_enterprise = nullptr;
    }

    std::int32_t m_type = PDU_NONE;
    ILusVarBindList* m_list = nullptr;
    std::int32_t m_request_id = 0;
    std::int32_t m_error_status = 0;
    std::int64_t m_error_index = 0;
    ILusValue* m_timestamp = nullptr;
    ILusOid* m_enterprise = nullptr;
};

}  // namespace

ILusPdu* lus_create_pdu(std::int32_t* status) {
    ILusPdu* pdu = new (std::nothrow) CLusPdu();
    set_status(status, pdu != nullptr ? luc::kOk : luc::kNoMemory);
    return pdu;
}
