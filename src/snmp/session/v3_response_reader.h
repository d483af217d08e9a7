// Converts a Net-SNMP response into the caller's PDU and SNMPv3 target. Owns
// the response and frees it with itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "net/network_address.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"
#include "snmp/model/value_visitor.h"

struct snmp_pdu;
struct variable_list;

namespace NLusV3Engine {

// Writes the address text (IPv4 dotted or IPv6, without port) of the sender
// of a received PDU, and its source port when `port` is given; false when the
// PDU carries no usable address.
bool source_text(const struct snmp_pdu* pdu, char* text, std::size_t size, std::uint16_t* port = nullptr);

}  // namespace NLusV3Engine

class SnmpV3ResponseReader final : public ILusValueVisitor {
public:
    SnmpV3ResponseReader() = default;
    ~SnmpV3ResponseReader() override;
    SnmpV3ResponseReader(const SnmpV3ResponseReader&) = delete;
    SnmpV3ResponseReader& operator=(const SnmpV3ResponseReader&) = delete;

    // Takes the response over (a previous one is freed).
    void set_response(struct snmp_pdu* response);
    // The address the response came from (lent; it outlives convert()), in
    // place of the one the response itself carries.
    void set_source(const ILucNetworkAddress* source) { m_source = source; }
    struct snmp_pdu* response() const { return m_response; }

    // Target (version, security data, source address), bindings, then the
    // header and the bindings' statuses. -2 for a response that is not
    // SNMPv3 or a target that is not an SNMPv3 target, -10 for a variable
    // type without a library syntax, -5 for a value kind that cannot be filled.
    std::int32_t convert(ILusPdu* pdu, ILusSnmpTarget* target);

    // Visitor: fills the value from the variable being read.
    std::int32_t visit_oid(ILusOid* value) override;
    std::int32_t visit_octet_string(ILusValue* value) override;
    std::int32_t visit_integer(ILusValue* value) override;
    std::int32_t visit_null(ILusValue* value) override;
    std::int32_t visit_counter32(ILusValue* value) override;
    std::int32_t visit_gauge32(ILusValue* value) override;
    std::int32_t visit_timeticks(ILusValue* value) override;
    std::int32_t visit_counter64(ILusValue* value) override;
    std::int32_t visit_ip_address(ILusValue* value) override;
    std::int32_t visit_ipv6_address(ILusValue* value) override;
    std::int32_t visit_udp_address(ILusValue* value) override;
    std::int32_t visit_ipx_address(ILusValue* value) override;
    std::int32_t visit_exception(ILusValue* value) override;

private:
    std::int32_t convert_target(ILusSnmpTarget* target);
    std::int32_t convert_bindings(ILusPdu* pdu);
    std::int32_t fill_binding(ILusVarBind* binding);
    std::int32_t fill_bytes(ILusValue* value);
    std::int32_t fill_unsigned(ILusValue* value);

    struct snmp_pdu* m_response = nullptr;
    const ILucNetworkAddress* m_source = nullptr;
    struct variable_list* m_variable = nullptr;
    std::size_t m_position = 0;
};
