// BER encoder of SNMPv1/v2c messages. It writes backwards from the end of the
// raw packet's storage, so every length is known when it is written and one
// pass suffices. A message that does not fit the target's maximum message
// size fails with -211; written_count() then tells how many bindings at the
// end of the list did fit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/stream_registry.h"
#include "snmp/ber/ber_writer.h"
#include "snmp/model/value_visitor.h"

class CLusBerEncoder final : public ILusStreamEncoder, public ILusValueVisitor {
public:
    CLusBerEncoder() noexcept = default;
    CLusBerEncoder(const CLusBerEncoder&) = delete;
    CLusBerEncoder& operator=(const CLusBerEncoder&) = delete;

    // ILusTransStream
    std::int32_t visit_community_target(ILusCommunityTarget* target) override;
    std::int32_t visit_v3_target(ILusV3Target* target) override;
    void release() override;
    std::int32_t run(ILusSnmpPacket* packet) override;
    std::int32_t visit_pdu(ILusPdu* pdu) override;
    std::int32_t visit_varbind_list(ILusVarBindList* list) override;
    std::int32_t visit_varbind(ILusVarBind* varbind) override;
    std::int32_t visit_pdu_header(ILusPdu* pdu) override;
    std::int32_t visit_v1_trap_header(ILusPdu* pdu) override;
    std::int32_t visit_v2_trap_header(ILusPdu* pdu) override;

    // ILusStreamEncoder
    void set_raw_packet(ILusRawPacket* raw) override { m_raw = raw; }
    std::int32_t written_count() override { return m_written; }

    // ILusValueVisitor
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
    ~CLusBerEncoder() override;

    // Length and tag in front of `content` bytes; records the element size.
    void close_element(std::uint8_t tag, std::size_t content);
    void write_integer(std::int32_t value);
    std::int32_t overflow_status() const;

    ILusRawPacket* m_raw = nullptr;
    CLusBerWriter m_writer;  // set over the raw packet at each run
    std::int32_t m_version = -1;
    std::int32_t m_written = 0;
    std::size_t m_last_size = 0;  // tag, length and content of the last element
};

// The "TransStream" codec factory's encoder, or null with -3.
ILusStreamEncoder* lus_create_ber_encoder(std::int32_t* status = nullptr);
