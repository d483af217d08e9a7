// What the 32-bit numeric kinds share: INTEGER keeps a signed value, Gauge32
// (and Counter32 and TimeTicks) an unsigned one. Decimal text, and one arc as
// the index form. The kinds add their syntax, visitor operation and the
// getter and setter of their sign.
#pragma once

#include <cstdio>
#include <type_traits>

#include "framework/status.h"
#include "snmp/model/oid.h"
#include "snmp/model/text_scan.h"
#include "snmp/model/value_base.h"

template <class T>
class CLusNumber32 : public CLusValueBase {
    static_assert(std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint32_t>);

public:
    std::int32_t assign(const ILusValue* other) override {
        if (other == nullptr || other->get_syntax() != get_syntax()) return luc::kInvalidArg;
        m_value = value_of(other);
        return luc::kOk;
    }

    void clear() override { m_value = 0; }

    bool equals(const ILusValue* other) const override {
        return other != nullptr && other->get_syntax() == get_syntax() && value_of(other) == m_value;
    }

    std::int32_t write_text(ILusBuffer* out) const override {
        if (out == nullptr) return luc::kInvalidArg;
        char text[16];
        if constexpr (std::is_signed_v<T>) {
            std::snprintf(text, sizeof text, "%d", m_value);
        } else {
            std::snprintf(text, sizeof text, "%u", m_value);
        }
        return out->assign_text(text);
    }

    std::int32_t set_text(const char* text) override {
        if (text == nullptr) return luc::kInvalidArg;
        m_value = static_cast<T>(lus::decimal_to_u32(text));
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
        m_value = static_cast<T>(arc);
        return luc::kOk;
    }

protected:
    // The other value (of the same syntax) through the getter of this sign.
    static T value_of(const ILusValue* other) {
        if constexpr (std::is_signed_v<T>) {
            return other->get_int32(nullptr);
        } else {
            return other->get_uint32(nullptr);
        }
    }

    T m_value = 0;
};
