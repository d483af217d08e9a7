// INTEGER (signed 32-bit).
#include <new>

#include "framework/status.h"
#include "snmp/model/number32.h"

using luc::set_status;

namespace {

// The signed getter below is what the base reads other values with. An index arc is unsigned, so
// -1 is written as 4294967295 and cast back to -1 when read.
class CLusInteger32 final : public CLusNumber32<std::int32_t> {
public:
    std::int32_t accept(ILusValueVisitor* visitor) override {
        return visitor == nullptr ? luc::kInvalidArg : visitor->visit_integer(this);
    }

    std::int32_t get_syntax() const override { return SYNTAX_INTEGER; }

    std::int32_t query_interface(std::uint32_t id, void** out) override {
        if (out != nullptr && id == lus::kIidClassBase + SYNTAX_INTEGER) {
            *out = this;
            return luc::kOk;
        }
        // Ids other than this class's own, and a null out pointer, are left to the base.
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
};

}  // namespace

ILusValue* lus_new_integer32_value() { return new (std::nothrow) CLusInteger32(); }
