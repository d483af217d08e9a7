// Unsigned 32-bit kinds: Gauge32, and Counter32 and TimeTicks, which differ
// from it only in syntax and visitor operation.
#include <cstdio>
#include <new>

#include "framework/status.h"
#include "snmp/model/oid.h"
#include "snmp/model/text_scan.h"
#include "snmp/model/value_base.h"

using luc::set_status;

namespace {

class CLusGauge32 : public CLusValueBase {
public:
    std::int32_t accept(ILusValueVisitor* visitor) override {
        return visitor == nullptr ? luc::kInvalidArg : visitor->visit_gauge32(this);
    }

    std::int32_t assign(const ILusValue* other) override {
        if (other == nullptr || other->get_syntax() != get_syntax()) return luc::kInvalidArg;
        m_value = other->get_uint32(nullptr);
        return luc::kOk;
    }

    void clear() override { m_value = 0; }
    std::int32_t get_syntax() const override { return SYNTAX_GAUGE32; }

    bool equals(const ILusValue* other) const override {
        return other != nullptr && other->get_syntax() == get_syntax() && other->get_uint32(nullptr) == m_value;
    }

    std::int32_t query_interface(std::uint32_t id, void** out) override {
        if (out != nullptr && id == lus::kIidClassBase + SYNTAX_GAUGE32) {
            *out = static_cast<CLusGauge32*>(this);
            return luc::kOk;
        }
        return CLusValueBase::query_interface(id, out);
    }

    std::uint32_t get_uint32(std::int32_t* status) const override {
        set_status(status, luc::kOk);
        return m_value;
    }

    std::int32_t set_uint32(std::uint32_t value) override {
        m_value = value;
        return luc::kOk;
    }

    std::int32_t write_text(ILusBuffer* out) const override {
        if (out == nullptr) return luc::kInvalidArg;
        char text[16];
        std::snprintf(text, sizeof text, "%u", m_value);
        return out->assign_text(text);
    }

    std::int32_t set_text(const char* text) override {
        if (text == nullptr) return luc::kInvalidArg;
        m_value = lus::decimal_to_u32(text);
        return luc::kOk;
    }

    std::size_t length() const override { return 1; }

    std::int32_t append_to_index(ILusOid* oid, bool) const override {
        if (oid == nullptr) return luc::kInvalidArg;
        return oid->append_arc(m_value);
    }

    std::int32_t write_index(ILusOid* oid, bool implied) const override {
        if (oid == nullptr) return luc::kInvalidArg;
        oid->as_value()->clear();
        return append_to_index(oid, implied);
    }

    std::int32_t read_index(const ILusOid* oid, bool, std::int32_t) override {
        if (oid == nullptr) return luc::kInvalidArg;
        m_value = 0;
        std::int32_t st = luc::kOk;
        const std::uint32_t arc = oid->get_element(0, &st);
        if (st != luc::kOk) return st;
        m_value = arc;
        return luc::kOk;
    }

private:
    std::uint32_t m_value = 0;
};

class CLusCounter32 final : public CLusGauge32 {
public:
    std::int32_t accept(ILusValueVisitor* visitor) override {
        return visitor == nullptr ? luc::kInvalidArg : visitor->visit_counter32(this);
    }
    std::int32_t get_syntax() const override { return SYNTAX_COUNTER32; }
    std::int32_t query_interface(std::uint32_t id, void** out) override {
        if (out != nullptr && id == lus::kIidClassBase + SYNTAX_COUNTER32) {
            *out = static_cast<CLusCounter32*>(this);
            return luc::kOk;
        }
        return CLusGauge32::query_interface(id, out);
    }
};

class CLusTimeTicks final : public CLusGauge32 {
public:
    std::int32_t accept(ILusValueVisitor* visitor) override {
        return visitor == nullptr ? luc::kInvalidArg : visitor->visit_timeticks(this);
    }
    std::int32_t get_syntax() const override { return SYNTAX_TIMETICKS; }
    std::int32_t query_interface(std::uint32_t id, void** out) override {
        if (out != nullptr && id == lus::kIidClassBase + SYNTAX_TIMETICKS) {
            *out = static_cast<CLusTimeTicks*>(this);
            return luc::kOk;
        }
        return CLusGauge32::query_interface(id, out);
    }
};

}  // namespace

ILusValue* lus_new_gauge32_value(std::int32_t syntax) {
    switch (syntax) {
        case ILusValue::SYNTAX_GAUGE32: return new (std::nothrow) CLusGauge32();
        case ILusValue::SYNTAX_COUNTER32: return new (std::nothrow) CLusCounter32();
        case ILusValue::SYNTAX_TIMETICKS: return new (std::nothrow) CLusTimeTicks();
        default: return nullptr;
    }
}
