// The Net-SNMP request PDU of one SNMPv3 exchange, built from a library PDU
// (or an engine-ID probe), and the helpers around it: peer names, the cache
// key of a target, error lines. Destroying it frees a PDU not handed over.
#pragma once

#include <cstddef>
#include <cstdint>

#include "net/network_address.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"
#include "snmp/model/value_visitor.h"
#include "snmp/session/v3_cache.h"

struct snmp_pdu;
struct snmp_session;

namespace NLusV3Engine {

// Net-SNMP peer name of an address: "udp6:[text]:port", "text:port" or
// "ipx:text/port" (the port is the address's, else `target_port`; none when
// both are 0). -2 for another protocol, a missing address or a text that does
// not fit `size`.
std::int32_t peer_name(const ILucNetworkAddress* address, std::uint16_t target_port, char* out,
                       std::size_t size);

// Logs "<call>(): ErrNo = ..., SnmpErrNo = ..., <text>" (or "<call>(): unknown")
// for the error recorded in `session` (under the engine lock: Net-SNMP
// writes the text into its own buffers).
void log_error_line(const char* call, struct snmp_session* session);
// The same for a Net-SNMP error number alone.
void log_error(const char* call, int snmp_error);

// The cache key of an SNMPv3 target: false when the target is not one the
// cache takes (no SNMPv3 target, a user name or peer too long, an unknown
// level or protocol).
bool cache_key(ILusSnmpTarget* target, CLusV3Cache::Key* out);

}  // namespace NLusV3Engine

class SnmpV3Request final : public ILusValueVisitor {
public:
    static constexpr std::size_t kOidCapacity = 128;

    // A request building an engine-ID probe instead of the caller's PDU.
    explicit SnmpV3Request(bool probe) : m_probe(probe) {}
    ~SnmpV3Request() override;
    SnmpV3Request(const SnmpV3Request&) = delete;
    SnmpV3Request& operator=(const SnmpV3Request&) = delete;

    // Builds the request PDU (an engine-ID probe, or the command and
    // bindings of `pdu`), its request id `pdu`'s. -5 for a PDU type without a
    // command or a value kind that SNMPv3 requests do not carry, -2 for a
    // binding without OID or value or an OID Net-SNMP does not parse.
    std::int32_t build(ILusPdu* pdu);

    // The built PDU, still owned here, or null.
    struct snmp_pdu* pdu() const { return m_pdu; }
    // Hands the built PDU to the caller.
    struct snmp_pdu* take_pdu();

    // Visitor: adds the current binding's value under the parsed OID.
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
    std::int32_t add_text(ILusValue* value, char type);

    struct snmp_pdu* m_pdu = nullptr;
    unsigned long m_oid[kOidCapacity] = {};
    std::size_t m_oid_length = 0;
    bool m_probe;
};
