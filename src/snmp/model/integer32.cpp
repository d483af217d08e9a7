// INTEGER (signed 32-bit).
#include <cstdio>
#include <new>

#include "framework/status.h"
#include "snmp/model/oid.h"
#include "snmp/model/text_scan.h"
#include "snmp/model/value_base.h"

using luc::set_status;

namespace {

class CLusInteger32 final : public CLusValueBase {
public:
    std::int32_t accept(ILusValueVisitor* visitor) override {
        return visitor == nullptr ? luc::kInvalidArg : visitor->visit_integer(this);
    }

    std::int32_t assign(const ILusValue* other) override {
        if (other == nullptr || other->get_syntax() != SYNTAX_INTEGER) return luc::kInvalidArg;
        m_value = other->get_int32(nullptr);
        return luc::kOk;
    }

    void clear() override { m_value = 0; }
    std::int32_t get_syntax() const override { return SYNTAX_INTEGER; }

    bool equals(const ILusValue* other) const override {
        return other != nullptr && other->get_syntax() == SYNTAX_INTEGER && other->get_int32(nullptr) == m_value;
    }

    std::int32_t query_interface(std::uint32_t id, void** out) override {
        if (out != nullptr && id == lus::kIidClassBase + SYNTAX_INTEGER) {
            *out = this;
            return luc::kOk;
        }
        return CLusValueBase::query_interface(id, out);
    }

    std::int32_t get_int32(std::int32_t* status) const override {
        set_status(status, luc::kOk);
        return m_value;
    }

    std::int32_t set_int32(std::int32_t value) override {
        m_value = value;
        return luc::kOk;
    }

    std::int32_t write_text(ILusBuffer* out) const override {
        if (out == nullptr) return luc::kInvalidArg;
        char text[16];
        std::snprintf(text, sizeof text, "%d", m_value);
        return out->assign_text(text);
    }

    std::int32_t set_text(const char* text) override {
        if (text == nullptr) return luc::kInvalidArg;
        m_value = static_cast<std::int32_t>(lus::decimal_to_u32(text));
        return luc::kOk;
    }

    std::size_t length() const override { return 1; }

    std::int32_t append_to_index(ILusOid* oid, bool) const override {
        if (oid == nullptr) return luc::kInvalidArg;
        return oid->append_arc(static_cast<std::uint32_t>(m_value));
    }

    std::int32_t write_index(ILusOid* oid, bool implied) const override {
        if (oid == nullptr) return luc::kInvalidArg;
        oid->as_value()->clear();
        return append_to_index(oid, implied);
    }

    // Takes arc 0 and leaves the OID unchanged (pop_index consumes it).
    std::int32_t read_index(const ILusOid* oid, bool, std::int32_t) override {
        if (oid == nullptr) return luc::kInvalidArg;
        m_value = 0;
        std::int32_t st = luc::kOk;
        const std::uint32_t arc = oid->get_element(0, &st);
        if (st != luc::kOk) return st;
        m_value = static_cast<std::int32_t>(arc);
        return luc::kOk;
    }

private:
    std::int32_t m_value = 0;
};

}  // namespace

ILusValue* lus_new_integer32_value() { return new (std::nothrow) CLusInteger32(); }
