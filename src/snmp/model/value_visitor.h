// Double dispatch over the value kinds: a value's accept() calls the visitor
// operation of its kind with itself (the codec reads and writes through it).
#pragma once

#include <cstdint>

class ILusOid;
class ILusValue;

class ILusValueVisitor {
public:
    virtual std::int32_t visit_oid(ILusOid* value) = 0;
    virtual std::int32_t visit_octet_string(ILusValue* value) = 0;   // also Opaque
    virtual std::int32_t visit_integer(ILusValue* value) = 0;
    virtual std::int32_t visit_null(ILusValue* value) = 0;
    virtual std::int32_t visit_counter32(ILusValue* value) = 0;
    virtual std::int32_t visit_gauge32(ILusValue* value) = 0;
    virtual std::int32_t visit_timeticks(ILusValue* value) = 0;
    virtual std::int32_t visit_counter64(ILusValue* value) = 0;
    virtual std::int32_t visit_ip_address(ILusValue* value) = 0;
    virtual std::int32_t visit_ipv6_address(ILusValue* value) = 0;
    virtual std::int32_t visit_udp_address(ILusValue* value) = 0;
    virtual std::int32_t visit_ipx_address(ILusValue* value) = 0;
    virtual std::int32_t visit_exception(ILusValue* value) = 0;

protected:
    virtual ~ILusValueVisitor() = default;
};
