#include "snmp/ber/ber_encoder.h"

#include <cstring>
#include <new>

#include "framework/log.h"
#include "framework/status.h"
#include "snmp/ber/ber_status.h"
#include "snmp/ber/ber_shared.h"
#include "snmp/ber/ber_writer.h"
#include "snmp/ber/raw_packet.h"
#include "snmp/model/oid.h"
#include "snmp/model/owning.h"
#include "snmp/model/packet.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"
#include "snmp/model/text_scan.h"
#include "snmp/model/value.h"
#include "snmp/model/varbind.h"
#include "snmp/model/varbind_list.h"

namespace {

// Enterprise of the standard traps, whose trap number travels as generic-trap.
constexpr char kStandardTraps[] = "1.3.6.1.6.3.1.1.5";

}  // namespace

CLusBerEncoder::~CLusBerEncoder() = default;

void CLusBerEncoder::release() { delete this; }

void CLusBerEncoder::close_element(std::uint8_t tag, std::size_t content) {
    const std::size_t length = m_writer.put_length(content);
    m_writer.put_byte(tag);
    m_last_size = content + length + 1;
}

void CLusBerEncoder::write_integer(std::int32_t value) { close_element(lus::kTagInteger, m_writer.put_int32(value)); }

std::int32_t CLusBerEncoder::overflow_status() const {
    return m_writer.overflow() ? lus::kEncodeOverflow : luc::kOk;
}

std::int32_t CLusBerEncoder::run(ILusSnmpPacket* packet) {
    if (packet == nullptr || m_raw == nullptr) return luc::kInvalidArg;
    ILusSnmpTarget* target = packet->get_target();
    ILusPdu* pdu = packet->get_pdu();
    if (target == nullptr || pdu == nullptr) return luc::kInvalidArg;
    m_version = target->get_version();
    m_written = 0;
    // A failed allocation keeps the old storage; the message then has to fit
    // there. Without any storage that is memory running out, not a message too
    // big (which would make the session split the request in vain).
    if (!m_raw->allocate(target->get_max_message_size()) && m_raw->base() == nullptr) return luc::kNoMemory;

    m_writer = CLusBerWriter(m_raw);

    std::int32_t status = visit_pdu(pdu);
    if (status != luc::kOk) return status;
    const std::size_t pdu_size = m_last_size;
    status = target->accept(this);
    if (status != luc::kOk) return status;
    close_element(lus::kTagSequence, pdu_size + m_last_size);
    if (m_writer.overflow()) return lus::kEncodeOverflow;
    m_raw->set_content_offset(m_writer.cursor_offset());
    return luc::kOk;
}

std::int32_t CLusBerEncoder::visit_community_target(ILusCommunityTarget* target) {
    if (target == nullptr) return luc::kInvalidArg;
    // Backwards: community, then the version in front of it.
    const char* community = target->get_community();
    const std::size_t length = community != nullptr ? std::strlen(community) : 0;
    m_writer.put_bytes(community, length);
    close_element(lus::kTagOctets, length);
    const std::size_t community_size = m_last_size;
    write_integer(m_version);
    m_last_size += community_size;
    return overflow_status();
}

std::int32_t CLusBerEncoder::visit_v3_target(ILusV3Target*) { return luc::kNotSupported; }

std::int32_t CLusBerEncoder::visit_pdu(ILusPdu* pdu) {
    if (pdu == nullptr) return luc::kInvalidArg;
    const std::int32_t type = pdu->get_type();
    // Only the types that have a PDU tag can be written.
    if (type < ILusPdu::PDU_GET || type > ILusPdu::PDU_REPORT) return luc::kInvalidArg;
    ILusVarBindList* list = pdu->get_varbind_list();
    if (list == nullptr) {
        list = lus_create_varbind_list();
        if (list == nullptr) return luc::kNoMemory;
        pdu->set_varbind_list(list);
    }
    std::int32_t status = visit_varbind_list(list);
    if (status != luc::kOk) return status;
    const std::size_t list_size = m_last_size;
    status = lus::visit_header_of(this, pdu, type, m_version);
    if (status != luc::kOk) return status;
    close_element(static_cast<std::uint8_t>(lus::kTagPduBase + type), list_size + m_last_size);
    return overflow_status();
}

std::int32_t CLusBerEncoder::visit_varbind_list(ILusVarBindList* list) {
    if (list == nullptr) return luc::kInvalidArg;
    const std::size_t count = list->count();
    std::size_t total = 0;
    for (std::size_t done = 0; done < count; ++done) {
        const std::int32_t status = visit_varbind(list->at(count - 1 - done));
        if (status != luc::kOk) return status;
        total += m_last_size;
        m_written = static_cast<std::int32_t>(done + 1);
    }
    close_element(lus::kTagSequence, total);
    return overflow_status();
}

std::int32_t CLusBerEncoder::visit_varbind(ILusVarBind* varbind) {
    if (varbind == nullptr) return luc::kInvalidArg;
    ILusOid* oid = varbind->get_oid();
    ILusValue* value = varbind->get_value();
    if (oid == nullptr || value == nullptr) return luc::kInvalidArg;
    std::int32_t status = value->accept(this);
    if (status != luc::kOk) return status;
    const std::size_t value_size = m_last_size;
    status = visit_oid(oid);
    if (status != luc::kOk) return status;
    close_element(lus::kTagSequence, value_size + m_last_size);
    return overflow_status();
}

std::int32_t CLusBerEncoder::visit_pdu_header(ILusPdu* pdu) {
    if (pdu == nullptr) return luc::kInvalidArg;
    write_integer(static_cast<std::int32_t>(static_cast<std::uint32_t>(pdu->get_error_index())));
    std::size_t total = m_last_size;
    write_integer(pdu->get_error_status());
    total += m_last_size;
    write_integer(pdu->get_request_id());
    m_last_size += total;
    return luc::kOk;
}

std::int32_t CLusBerEncoder::visit_v1_trap_header(ILusPdu* pdu) {
    if (pdu == nullptr) return luc::kInvalidArg;
    ILusValue* timestamp = pdu->get_timestamp();
    ILusOid* enterprise = pdu->get_enterprise();
    if (timestamp == nullptr || enterprise == nullptr) return luc::kInvalidArg;
    std::int32_t status = luc::kOk;
    // The enterprise field holds E.0.N; the wire carries E and the trap numbers.
    luc::Owned<ILusOid> base(enterprise->clone(&status));
    if (base == nullptr) return status != luc::kOk ? status : luc::kNoMemory;
    const std::size_t arcs = base->length();
    if (arcs < 2 || base->get_element(arcs - 2) != 0) return luc::kInvalidArg;
    const std::uint32_t number = base->get_element(arcs - 1);
    base->remove(arcs - 2, 2);
    std::int32_t generic = 6;
    std::int32_t specific = static_cast<std::int32_t>(number);
    // Only the six standard trap numbers have a generic-trap code; any other
    // number under the standard prefix travels as an enterprise-specific trap,
    // which decodes back to the same E.0.N.
    if (number >= 1 && number <= 6 && base->compare_text(kStandardTraps) == ILusOid::RELATION_EQUAL) {
        generic = static_cast<std::int32_t>(number - 1);
        specific = 0;
    }

    status = timestamp->accept(this);
    std::size_t total = m_last_size;
    if (status == luc::kOk) {
        write_integer(specific);
        total += m_last_size;
        write_integer(generic);
        total += m_last_size;
        // agent-addr is always 0.0.0.0: the agent's address is not kept.
        static constexpr std::uint8_t kAnyAddress[4] = {0, 0, 0, 0};
        m_writer.put_bytes(kAnyAddress, sizeof kAnyAddress);
        close_element(lus::kTagIpAddress, sizeof kAnyAddress);
        total += m_last_size;
        status = visit_oid(base.get());
        total += m_last_size;
    }
    if (status != luc::kOk) return status;
    m_last_size = total;
    return luc::kOk;
}

std::int32_t CLusBerEncoder::visit_v2_trap_header(ILusPdu*) { return luc::kNotSupported; }

std::int32_t CLusBerEncoder::visit_oid(ILusOid* oid) {
    if (oid == nullptr) return luc::kInvalidArg;
    const std::size_t arcs = oid->length();
    if (arcs == 0) {
        close_element(lus::kTagOid, 0);
        return luc::kOk;
    }
    if (arcs == 1) {
        luc_snmp_log().session()->log(LOG_ERROR, "encode error:oid size is 1.");
        return luc::kInvalidArg;
    }
    const char* text = oid->text();
    std::size_t content = 0;
    // Usual OIDs: one forward pass reads every arc, then the sub-identifiers
    // are written from the last one back. An arc of plain digits is read in
    // the pass; any other arc goes through the decimal conversion.
    constexpr std::size_t kStackArcs = 128;
    if (arcs <= kStackArcs) {
        std::uint32_t values[kStackArcs];
        std::size_t n = 0;
        for (const char* p = text;;) {
            const char* arc_start = p;
            std::uint32_t value = 0;
            for (unsigned digit; (digit = static_cast<unsigned char>(*p) - 0x30u) < 10; ++p) value = value * 10 + digit;
            if (*p != '.' && *p != '\0') {
                value = lus::decimal_to_u32(arc_start);
                while (*p != '.' && *p != '\0') ++p;
            }
            values[n++] = value;
            if (*p == '\0') break;
            if (n == kStackArcs) {
                n = 0;  // more dots than counted arcs
                break;
            }
            ++p;
        }
        // A text whose dots do not match the arc count (bytes after a NUL)
        // takes the general way below.
        if (n == arcs) {
            for (std::size_t arc = arcs - 1; arc >= 2; --arc) content += m_writer.put_subid(values[arc]);
            content += m_writer.put_subid(values[0] * 40 + values[1]);
            close_element(lus::kTagOid, content);
            return luc::kOk;
        }
    }
    // Arcs n-1 down to 2, found by scanning the dotted text from its end.
    // An arc of plain digits is taken in the same backward pass (the sum of
    // digit times power of ten wraps in 32 bits exactly as the forward
    // conversion does); anything else goes through the decimal conversion.
    std::size_t end = std::strlen(text);
    for (std::size_t arc = arcs - 1; arc >= 2; --arc) {
        std::size_t start = end;
        std::uint32_t value = 0;
        std::uint32_t scale = 1;
        bool digits_only = true;
        while (start > 0 && text[start - 1] != '.') {
            const char c = text[--start];
            if (c >= '0' && c <= '9') {
                value += static_cast<std::uint32_t>(c - '0') * scale;
                scale *= 10;
            } else {
                digits_only = false;
            }
        }
        if (!digits_only) value = lus::decimal_to_u32(text + start);
        content += m_writer.put_subid(value);
        end = start > 0 ? start - 1 : 0;
    }
    const std::uint32_t first = lus::decimal_to_u32(text);
    const char* dot = std::strchr(text, '.');
    const std::uint32_t second = dot != nullptr ? lus::decimal_to_u32(dot + 1) : 0;
    content += m_writer.put_subid(first * 40 + second);
    close_element(lus::kTagOid, content);
    return luc::kOk;
}

std::int32_t CLusBerEncoder::visit_octet_string(ILusValue* value) {
    if (value == nullptr) return luc::kInvalidArg;
    std::size_t length = 0;
    const std::uint8_t* bytes = value->get_bytes(&length);
    if (bytes == nullptr) length = 0;
    m_writer.put_bytes(bytes, length);
    close_element(static_cast<std::uint8_t>(value->get_syntax()), length);
    return luc::kOk;
}

std::int32_t CLusBerEncoder::visit_integer(ILusValue* value) {
    if (value == nullptr) return luc::kInvalidArg;
    write_integer(value->get_int32());
    return luc::kOk;
}

std::int32_t CLusBerEncoder::visit_null(ILusValue* value) {
    if (value == nullptr) return luc::kInvalidArg;
    close_element(lus::kTagNull, 0);
    return luc::kOk;
}

std::int32_t CLusBerEncoder::visit_gauge32(ILusValue* value) {
    if (value == nullptr) return luc::kInvalidArg;
    const std::size_t content = m_writer.put_uint32(value->get_uint32());
    close_element(static_cast<std::uint8_t>(value->get_syntax()), content);
    return luc::kOk;
}

std::int32_t CLusBerEncoder::visit_counter32(ILusValue* value) { return visit_gauge32(value); }
std::int32_t CLusBerEncoder::visit_timeticks(ILusValue* value) { return visit_gauge32(value); }

std::int32_t CLusBerEncoder::visit_counter64(ILusValue* value) {
    if (value == nullptr) return luc::kInvalidArg;
    const std::size_t content = m_writer.put_uint64(value->get_high32(), value->get_low32());
    close_element(lus::kTagCounter64, content);
    return luc::kOk;
}

std::int32_t CLusBerEncoder::visit_ip_address(ILusValue* value) { return visit_octet_string(value); }
std::int32_t CLusBerEncoder::visit_ipv6_address(ILusValue* value) { return visit_octet_string(value); }
std::int32_t CLusBerEncoder::visit_udp_address(ILusValue*) { return luc::kNotSupported; }
std::int32_t CLusBerEncoder::visit_ipx_address(ILusValue*) { return luc::kNotSupported; }

std::int32_t CLusBerEncoder::visit_exception(ILusValue* value) {
    if (value == nullptr) return luc::kInvalidArg;
    close_element(static_cast<std::uint8_t>(value->get_syntax()), 0);
    return luc::kOk;
}

ILusStreamEncoder* lus_create_ber_encoder(std::int32_t* status) { return lus::new_object<CLusBerEncoder>(status); }
