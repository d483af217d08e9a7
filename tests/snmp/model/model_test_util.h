// Helpers shared by the model tests: owning handles and text of a value.
#pragma once

#include <memory>
#include <string>

#include "snmp/model/buffer.h"
#include "snmp/model/oid.h"
#include "snmp/model/value.h"
#include "framework/owned.h"

template <class T>
using LusPtr = luc::Owned<T>;

using ValuePtr = LusPtr<ILusValue>;
using OidPtr = LusPtr<ILusOid>;
using BufferPtr = LusPtr<ILusBuffer>;

inline ValuePtr make_value(std::int32_t syntax) { return ValuePtr(lus_create_value(syntax, nullptr)); }

inline OidPtr make_oid(const char* text) {
    OidPtr oid(lus_create_oid(nullptr));
    oid->as_value()->set_text(text);
    return oid;
}

// The buffer's bytes as a string (embedded NULs kept).
inline std::string buffer_string(const ILusBuffer* buffer) {
    return buffer->length() == 0 ? std::string() : std::string(buffer->data(), buffer->length());
}

inline std::string text_of(const ILusValue* value, std::int32_t* status = nullptr) {
    BufferPtr buffer(value->to_text(status));
    return buffer ? buffer_string(buffer.get()) : std::string("<no buffer>");
}

inline std::string text_of(const ILusOid* oid) { return oid->text(); }

// Arc count derived from the text alone, to check the cached count.
inline std::size_t dots_plus_one(const ILusOid* oid) {
    std::string text = oid->text();
    if (text.empty()) return 0;
    std::size_t dots = 0;
    for (char c : text) dots += c == '.';
    return dots + 1;
}
