// NULL and the three exception values (noSuchObject, noSuchInstance,
// endOfMibView): no content, no text form, no index form.
#include <new>

#include "framework/status.h"
#include "snmp/model/value_base.h"

namespace {

// There is no value to hold, so assign() is only a check that the other side has the same syntax,
// and two objects of this kind are equal by syntax alone.
class CLusNull final : public CLusValueBase {
public:
    std::int32_t accept(ILusValueVisitor* visitor) override {
        return visitor == nullptr ? luc::kInvalidArg : visitor->visit_null(this);
    }
    std::int32_t assign(const ILusValue* other) override {
        return other != nullptr && other->get_syntax() == SYNTAX_NULL ? luc::kOk : luc::kInvalidArg;
    }
    std::int32_t get_syntax() const override { return SYNTAX_NULL; }
    bool equals(const ILusValue* other) const override {
        return other != nullptr && other->get_syntax() == SYNTAX_NULL;
    }
    std::int32_t query_interface(std::uint32_t id, void** out) override {
        if (out != nullptr && id == lus::kIidClassBase + SYNTAX_NULL) {
            *out = this;
            return luc::kOk;
        }
        return CLusValueBase::query_interface(id, out);
    }
};

// One class serves three syntaxes. The syntax given at construction is the whole state and is
// constant, so assign() cannot turn a noSuchObject into an endOfMibView: it returns -2 when the
// syntaxes differ.
class CLusExceptionValue final : public CLusValueBase {
public:
    explicit CLusExceptionValue(std::int32_t syntax) : m_syntax(syntax) {}

    std::int32_t accept(ILusValueVisitor* visitor) override {
        return visitor == nullptr ? luc::kInvalidArg : visitor->visit_exception(this);
    }
    std::int32_t assign(const ILusValue* other) override {
        return other != nullptr && other->get_syntax() == m_syntax ? luc::kOk : luc::kInvalidArg;
    }
    std::int32_t get_syntax() const override { return m_syntax; }
    bool equals(const ILusValue* other) const override {
        return other != nullptr && other->get_syntax() == m_syntax;
    }
    std::int32_t query_interface(std::uint32_t id, void** out) override {
        // The three syntaxes share this one id, unlike the other values, whose id is derived from
        // their syntax. A caller that gets the pointer still has to read get_syntax() to know
        // which exception it holds.
        if (out != nullptr && id == lus::kIidException) {
            *out = this;
            return luc::kOk;
        }
        return CLusValueBase::query_interface(id, out);
    }

private:
    const std::int32_t m_syntax;
};

}  // namespace

ILusValue* lus_new_null_value(std::int32_t syntax) {
    switch (syntax) {
        case ILusValue::SYNTAX_NULL: return new (std::nothrow) CLusNull();
        case ILusValue::SYNTAX_NOSUCHOBJECT:
        case ILusValue::SYNTAX_NOSUCHINSTANCE:
        // The constructor takes any number without a check, so this switch is what keeps the class
        // to its three syntaxes.
        case ILusValue::SYNTAX_ENDOFMIBVIEW: return new (std::nothrow) CLusExceptionValue(syntax);
        default: return nullptr;
    }
}
