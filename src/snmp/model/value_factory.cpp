// Value factories: every syntax of ILusValue::ESyntax, created empty and
// initialised; a value whose init or first setter fails is never handed out.
#include <utility>

#include "framework/status.h"
#include "snmp/model/owning.h"
#include "snmp/model/value_base.h"

using luc::set_status;

namespace {

// Gate for allocate(), whose default branch hands each syntax it does not name to the byte-string
// allocator. A number missing here is refused with kInvalidArg before anything is allocated, so a
// new syntax has to be added here as well as to the enum.
bool known_syntax(std::int32_t syntax) {
    switch (syntax) {
        case ILusValue::SYNTAX_INTEGER:
        case ILusValue::SYNTAX_OCTETS:
        case ILusValue::SYNTAX_NULL:
        case ILusValue::SYNTAX_OID:
        case ILusValue::SYNTAX_IPADDR:
        case ILusValue::SYNTAX_COUNTER32:
        case ILusValue::SYNTAX_GAUGE32:
        case ILusValue::SYNTAX_TIMETICKS:
        case ILusValue::SYNTAX_OPAQUE:
        case ILusValue::SYNTAX_COUNTER64:
        case ILusValue::SYNTAX_IPV6ADDR:
        case ILusValue::SYNTAX_NOSUCHOBJECT:
        case ILusValue::SYNTAX_NOSUCHINSTANCE:
        case ILusValue::SYNTAX_ENDOFMIBVIEW:
        case ILusValue::SYNTAX_UDPADDR:
        case ILusValue::SYNTAX_IPXSOCKADDR: return true;
        default: return false;
    }
}

// Expects a syntax that known_syntax() accepted. The default branch serves the octet string,
// Opaque and the IP, IPv6, UDP and IPX address kinds; the syntax is passed on where one allocator
// serves several kinds.
ILusValue* allocate(std::int32_t syntax) {
    switch (syntax) {
        case ILusValue::SYNTAX_INTEGER: return lus_new_integer32_value();
        case ILusValue::SYNTAX_NULL:
        case ILusValue::SYNTAX_NOSUCHOBJECT:
        case ILusValue::SYNTAX_NOSUCHINSTANCE:
        case ILusValue::SYNTAX_ENDOFMIBVIEW: return lus_new_null_value(syntax);
        case ILusValue::SYNTAX_OID: return lus_new_oid_value();
        case ILusValue::SYNTAX_COUNTER32:
        case ILusValue::SYNTAX_GAUGE32:
        case ILusValue::SYNTAX_TIMETICKS: return lus_new_gauge32_value(syntax);
        case ILusValue::SYNTAX_COUNTER64: return lus_new_counter64_value();
        default: return lus_new_byte_string_value(syntax);
    }
}

}  // namespace

ILusValue* lus_create_value(std::int32_t syntax, std::int32_t* status) {
    if (!known_syntax(syntax)) {
        set_status(status, luc::kInvalidArg);
        return nullptr;
    }
    // Past the syntax check, a null from the allocator is reported as kNoMemory.
    luc::Owned<ILusValue> value(allocate(syntax));
    if (value == nullptr) {
        set_status(status, luc::kNoMemory);
        return nullptr;
    }
    const std::int32_t st = value->init();
    return lus::hand_out(std::move(value), st, status);
}

ILusValue* lus_create_value_int(std::int32_t value, std::int32_t syntax, std::int32_t* status) {
    luc::Owned<ILusValue> created(lus_create_value(syntax, status));
    // lus_create_value has already written its failure code to status, so nothing is set here.
    if (created == nullptr) return nullptr;
    const std::int32_t st = created->set_int32(value);
    return lus::hand_out(std::move(created), st, status);
}

ILusValue* lus_create_value_text(const char* text, std::int32_t syntax, std::int32_t* status) {
    if (text == nullptr) {
        set_status(status, luc::kInvalidArg);
        return nullptr;
    }
    luc::Owned<ILusValue> created(lus_create_value(syntax, status));
    if (created == nullptr) return nullptr;
    std::int32_t st = created->set_text(text);
    // A setter may accept the text and still leave a value that is_valid() rejects; that case
    // becomes kInvalidArg too. The check runs only after a successful set_text, so a setter's own
    // error code is kept.
    if (st == luc::kOk && !created->is_valid()) st = luc::kInvalidArg;
    return lus::hand_out(std::move(created), st, status);
}
