// Unsigned 32-bit kinds: Gauge32, and Counter32 and TimeTicks, which differ
// from it only in syntax and visitor operation.
#include <new>

#include "framework/status.h"
#include "snmp/model/number32.h"

using luc::set_status;

namespace {

// The base class calls the virtual get_syntax() and get_uint32() in assign() and equals(), so the
// derived kinds inherit both and still accept only their own syntax: a Counter32 cannot be
// assigned from a Gauge32, and the two are never equal even with the same number.
class CLusGauge32 : public CLusNumber32<std::uint32_t> {
public:
    std::int32_t accept(ILusValueVisitor* visitor) override {
        return visitor == nullptr ? luc::kInvalidArg : visitor->visit_gauge32(this);
    }

    std::int32_t get_syntax() const override { return SYNTAX_GAUGE32; }

    std::int32_t query_interface(std::uint32_t id, void** out) override {
        if (out != nullptr && id == lus::kIidClassBase + SYNTAX_GAUGE32) {
            *out = static_cast<CLusGauge32*>(this);
            return luc::kOk;
        }
        return CLusValueBase::query_interface(id, out);
    }

    // Needed by value_of() in the base, which reads the other operand through this getter for
    // unsigned kinds.
    std::uint32_t get_uint32(std::int32_t* status) const override {
        set_status(status, luc::kOk);
        return m_value;
    }

    std::int32_t set_uint32(std::uint32_t value) override {
        m_value = value;
        return luc::kOk;
    }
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
        // Falls back to the Gauge32 lookup, so this object also answers the Gauge32 id. Code that
        // must tell the kinds apart has to ask get_syntax().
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

// Null means either a syntax outside these three or no memory; the caller cannot tell which from
// the result.
ILusValue* lus_new_gauge32_value(std::int32_t syntax) {
    switch (syntax) {
        case ILusValue::SYNTAX_GAUGE32: return new (std::nothrow) CLusGauge32();
        case ILusValue::SYNTAX_COUNTER32: return new (std::nothrow) CLusCounter32();
        case ILusValue::SYNTAX_TIMETICKS: return new (std::nothrow) CLusTimeTicks();
        default: return nullptr;
    }
}
