// SNMP values: one wide interface for every kind. A kind answers what makes
// sense for it and refuses the rest with -5 (and the all-ones result), so a
// caller can read or write any value without knowing its class.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/status.h"  // lus::kIndexMismatch
#include "snmp/model/buffer.h"
#include "snmp/model/value_visitor.h"

class ILusOid;

class ILusValue {
public:
    // Numbered by ASN.1 tag where the syntax has one.
    enum ESyntax : std::int32_t {
        SYNTAX_INTEGER = 2,
        SYNTAX_OCTETS = 4,
        SYNTAX_NULL = 5,
        SYNTAX_OID = 6,
        SYNTAX_IPADDR = 64,
        SYNTAX_COUNTER32 = 65,
        SYNTAX_GAUGE32 = 66,
        SYNTAX_TIMETICKS = 67,
        SYNTAX_OPAQUE = 68,
        SYNTAX_COUNTER64 = 70,
        SYNTAX_IPV6ADDR = 72,
        SYNTAX_NOSUCHOBJECT = 128,
        SYNTAX_NOSUCHINSTANCE = 129,
        SYNTAX_ENDOFMIBVIEW = 130,
        SYNTAX_UDPADDR = 0xFF02,
        SYNTAX_IPXSOCKADDR = 0xFF03,
    };

    // Calls the visitor operation of this kind with itself.
    virtual std::int32_t accept(ILusValueVisitor* visitor) = 0;
    virtual void release() = 0;
    virtual ILusValue* clone(std::int32_t* status = nullptr) const = 0;
    // Copies the content of `other`; null or another syntax -> -2, unchanged.
    virtual std::int32_t assign(const ILusValue* other) = 0;
    virtual void clear() = 0;
    virtual std::int32_t get_syntax() const = 0;
    virtual bool equals(const ILusValue* other) const = 0;
    // The OID interface of an OID value, else null.
    virtual ILusOid* as_oid() = 0;
    // 0xF0000000 + syntax reaches the class of that syntax (exceptions: 0xF000FF01,
    // an OID also answers 6); 0x0000FF00 the ILusValue interface, 0xF000FF00 the
    // common base. Unknown ids: *out null, -4.
    virtual std::int32_t query_interface(std::uint32_t id, void** out) = 0;
    virtual bool is_valid() const = 0;
    virtual std::int32_t get_int32(std::int32_t* status = nullptr) const = 0;
    virtual std::uint32_t get_uint32(std::int32_t* status = nullptr) const = 0;
    // New buffer holding the text form; returned even when the kind has none
    // (then empty, with that status). Null only when memory runs out.
    virtual ILusBuffer* to_text(std::int32_t* status = nullptr) const = 0;
    virtual std::int32_t write_text(ILusBuffer* out) const = 0;
    // Lends the raw bytes; null `length` -> null, -2.
    virtual const std::uint8_t* get_bytes(std::size_t* length,
                                          std::int32_t* status = nullptr) const = 0;
    virtual ILusBuffer* to_bytes(std::int32_t* status = nullptr) const = 0;
    virtual std::int32_t write_bytes(ILusBuffer* out) const = 0;
    virtual std::uint16_t get_port(std::int32_t* status = nullptr) const = 0;
    virtual std::uint32_t get_high32(std::int32_t* status = nullptr) const = 0;
    virtual std::uint32_t get_low32(std::int32_t* status = nullptr) const = 0;
    virtual std::int32_t set_int32(std::int32_t value) = 0;
    virtual std::int32_t set_uint32(std::uint32_t value) = 0;
    // Parses the text form.
    virtual std::int32_t set_text(const char* text) = 0;
    virtual std::int32_t set_text_from(const ILusBuffer* text) = 0;
    virtual std::int32_t set_bytes(const void* bytes, std::size_t length) = 0;
    virtual std::int32_t set_bytes_from(const ILusBuffer* bytes) = 0;
    virtual std::int32_t set_port(std::uint16_t port) = 0;
    virtual std::int32_t set_high32(std::uint32_t value) = 0;
    virtual std::int32_t set_low32(std::uint32_t value) = 0;
    // Element count: bytes of a byte string, arcs of an OID, 1 for numbers.
    virtual std::size_t length() const = 0;
    // Number of arcs the value takes as a table index.
    virtual std::size_t index_length(bool implied) const = 0;
    // Byte or arc at `index`.
    virtual std::uint32_t get_element(std::size_t index,
                                      std::int32_t* status = nullptr) const = 0;
    // Appends the index form of the value to `oid`.
    virtual std::int32_t append_to_index(ILusOid* oid, bool implied) const = 0;
    // Clears `oid`, then append_to_index.
    virtual std::int32_t write_index(ILusOid* oid, bool implied) const = 0;
    // Replaces the content with the value whose index form begins `oid`.
    // `count` (implied only): arcs to take, -1 = all.
    virtual std::int32_t read_index(const ILusOid* oid, bool implied,
                                    std::int32_t count) = 0;

protected:
    virtual ~ILusValue() = default;

public:
    // Run once after construction; allocates fixed storage (0 or -3).
    virtual std::int32_t init() = 0;
};

// New empty value of `syntax` (init already run); unknown syntax -> -2.
ILusValue* lus_create_value(std::int32_t syntax, std::int32_t* status = nullptr);
// lus_create_value, then set_int32(value); a refusal releases the object.
ILusValue* lus_create_value_int(std::int32_t value, std::int32_t syntax,
                                std::int32_t* status = nullptr);
// lus_create_value, then set_text(text), then is_valid(); null text -> -2.
ILusValue* lus_create_value_text(const char* text, std::int32_t syntax,
                                 std::int32_t* status = nullptr);
