// Counter64: two unsigned 32-bit halves; decimal text of high * 2^32 + low.
#include <cstdio>
#include <new>

#include "framework/status.h"
#include "snmp/model/value_base.h"

using luc::set_status;

namespace {

// Its accessors work on the halves separately, so a caller that writes a full value must set both,
// or use set_uint32() for one that fits 32 bits.
class CLusCounter64 final : public CLusValueBase {
public:
    std::int32_t accept(ILusValueVisitor* visitor) override {
        return visitor == nullptr ? luc::kInvalidArg : visitor->visit_counter64(this);
    }

    std::int32_t assign(const ILusValue* other) override {
        if (other == nullptr || other->get_syntax() != SYNTAX_COUNTER64) return luc::kInvalidArg;
        // Read through the interface getters, so any object that reports this syntax will do as
        // the source.
        m_high = other->get_high32(nullptr);
        m_low = other->get_low32(nullptr);
        return luc::kOk;
    }

    void clear() override { m_high = m_low = 0; }
    std::int32_t get_syntax() const override { return SYNTAX_COUNTER64; }

    bool equals(const ILusValue* other) const override {
        return other != nullptr && other->get_syntax() == SYNTAX_COUNTER64 &&
               other->get_high32(nullptr) == m_high && other->get_low32(nullptr) == m_low;
    }

    std::int32_t query_interface(std::uint32_t id, void** out) override {
        if (out != nullptr && id == lus::kIidClassBase + SYNTAX_COUNTER64) {
            *out = this;
            return luc::kOk;
        }
        return CLusValueBase::query_interface(id, out);
    }

    // Gives the low half alone: for 2^32 + 5 the result is 5 and the status is still 0. Use
    // get_high32() as well to see the full value.
    std::uint32_t get_uint32(std::int32_t* status) const override {
        set_status(status, luc::kOk);
        return m_low;
    }

    std::int32_t set_uint32(std::uint32_t value) override {
        // The high half must go, or the old one would turn a stored 7 into high * 2^32 + 7.
        m_high = 0;
        m_low = value;
        return luc::kOk;
    }

    std::uint32_t get_high32(std::int32_t* status) const override {
        set_status(status, luc::kOk);
        return m_high;
    }

    std::uint32_t get_low32(std::int32_t* status) const override {
        set_status(status, luc::kOk);
        return m_low;
    }

    // Leaves the low half untouched, as set_low32() leaves the high one, so the two may be called
    // in either order.
    std::int32_t set_high32(std::uint32_t value) override {
        m_high = value;
        return luc::kOk;
    }

    std::int32_t set_low32(std::uint32_t value) override {
        m_low = value;
        return luc::kOk;
    }

    std::int32_t write_text(ILusBuffer* out) const override {
        if (out == nullptr) return luc::kInvalidArg;
        char text[24];
        // The high half is widened before the shift, because shifting a 32-bit value by 32 is
        // undefined. The largest value has 20 digits, which fit the 24 characters with the NUL.
        std::snprintf(text, sizeof text, "%llu",
                      static_cast<unsigned long long>((std::uint64_t{m_high} << 32) | m_low));
        return out->assign_text(text);
    }

    // Decimal digits only, wrapping modulo 2^64; any other character -> -2
    // with the value the digits before it gave.
    std::int32_t set_text(const char* text) override {
        if (text == nullptr) return luc::kInvalidArg;
        std::uint64_t value = 0;
        std::int32_t st = luc::kOk;
        for (const char* p = text; *p != '\0'; ++p) {
            if (*p < '0' || *p > '9') {
                st = luc::kInvalidArg;
                break;
            }
            value = value * 10u + static_cast<std::uint64_t>(*p - '0');
        }
        // Reached after a bad character too: "12a" stores 12 and returns -2. Text without
        // characters stores 0 and returns 0. "4294967297" splits into high 1 and low 1.
        m_high = static_cast<std::uint32_t>(value >> 32);
        m_low = static_cast<std::uint32_t>(value);
        return st;
    }

    std::size_t length() const override { return 1; }

private:
    std::uint32_t m_high = 0;
    std::uint32_t m_low = 0;
};

}  // namespace

ILusValue* lus_new_counter64_value() { return new (std::nothrow) CLusCounter64(); }
