// BER decoder of SNMPv1/v2c messages. It decodes into existing objects where
// it can: bindings, OIDs and values of matching kinds are reused, extra
// bindings dropped, so a reply lands straight in the request's PDU. The
// header-only mode stops after the PDU header (request id, error status).
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/stream_registry.h"
#include "snmp/ber/ber_reader.h"
#include "snmp/model/object_cache.h"
#include "snmp/model/value_visitor.h"

// A decoder is made for every message: it comes from the recycled blocks.
class CLusBerDecoder final : public ILusStreamDecoder, public ILusValueVisitor, public CLusRecycled {
public:
    CLusBerDecoder() noexcept = default;
    CLusBerDecoder(const CLusBerDecoder&) = delete;
    CLusBerDecoder& operator=(const CLusBerDecoder&) = delete;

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

    // ILusStreamDecoder
    void set_raw_packet(ILusRawPacket* raw) override { m_raw = raw; }
    void set_target_kind(std::int32_t kind) override { m_kind = kind; }
    void set_header_only(bool header_only) override { m_header_only = header_only; }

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
    ~CLusBerDecoder() override;

    // Tag, length and an INTEGER-like content kept to 32 bits.
    std::int32_t read_integer_like(std::uint8_t tag, std::uint32_t* out);
    // Tag and length of a primitive whose content must be present in full.
    std::int32_t read_primitive(std::uint8_t tag, std::uint32_t* length);
    // The OID path for long texts and malformed content.
    std::int32_t visit_oid_chunked(ILusOid* oid, std::uint32_t length);
    // A binding's value of syntax `tag`, and the shared steps of the kinds.
    std::int32_t decode_value(std::uint8_t tag, ILusValue* value);
    std::int32_t read_bytes_into(std::uint8_t tag, ILusValue* value);
    std::int32_t read_int32_into(ILusValue* value);
    std::int32_t read_uint32_into(std::uint8_t tag, ILusValue* value);

    ILusRawPacket* m_raw = nullptr;
    CLusBerReader m_reader;  // set over the raw packet at each run
    std::int32_t m_version = -1;
    std::int32_t m_kind = -1;
    bool m_header_only = false;
};

// The "TransStream" codec factory's decoder, or null with -3.
ILusStreamDecoder* lus_create_ber_decoder(std::int32_t* status = nullptr);
