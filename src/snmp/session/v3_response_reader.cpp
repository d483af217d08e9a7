/*
 * Turns a parsed Net-SNMP response into the library's PDU and target, reusing the objects the
 * caller already has where they fit. set_response() must come first; convert() then fills the
 * target, the bindings and last the header fields. For each binding the reader passes itself as a
 * visitor to the value, and the visit method for that value's kind copies the data. The variable
 * being read is shared through m_variable, so the visit methods work only while convert_bindings()
 * is running. The address helper at the end reads the sender out of the response's transport data.
 */
#include "snmp/session/v3_response_reader.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/log.h"
#include "framework/owned.h"
#include "framework/status.h"
#include "net/network_address.h"
#include "net/platform.h"
#include "snmp/model/oid.h"
#include "snmp/model/value.h"
#include "snmp/model/varbind_list.h"
#include "snmp/session/v3_error_map.h"
// Net-SNMP's headers last: its configuration defines in_addr_t.
#include "snmp/session/v3_netsnmp.h"

namespace {

// A NUL-terminated heap copy of `length` bytes; null when memory runs out.
char* text_copy(const void* bytes, std::size_t length) {
    // One byte more than the text for the terminator: 3 bytes need 4. A length of 0 yields an
    // empty string and not null, so null can only mean that memory ran out.
    char* text = new (std::nothrow) char[length + 1];
    if (text == nullptr) return nullptr;
    if (length > 0 && bytes != nullptr) std::memcpy(text, bytes, length);
    text[length] = '\0';
    return text;
}

}  // namespace

SnmpV3ResponseReader::~SnmpV3ResponseReader() {
    if (m_response != nullptr) snmp_free_pdu(m_response);
}

void SnmpV3ResponseReader::set_response(netsnmp_pdu* response) {
    // Setting the same response again must not free it, hence the comparison. Passing null frees
    // the held one and leaves the reader empty.
    if (m_response != nullptr && m_response != response) snmp_free_pdu(m_response);
    m_response = response;
}

// The steps stop at the first failure. The header fields are then untouched, but the target and
// some bindings may already hold response data, so a caller should use the objects only after kOk.
std::int32_t SnmpV3ResponseReader::convert(ILusPdu* pdu, ILusSnmpTarget* target) {
    if (m_response == nullptr || pdu == nullptr || target == nullptr) return luc::kInvalidArg;
    if (pdu->get_varbind_list() == nullptr) {
        std::int32_t status = luc::kOk;
        ILusVarBindList* list = lus_create_varbind_list(&status);
        if (list == nullptr) return status;
        // The PDU takes the new list over, and the later steps fetch it from the PDU again.
        pdu->set_varbind_list(list);
    }
    std::int32_t result = convert_target(target);
    if (result != luc::kOk) return result;
    result = convert_bindings(pdu);
    if (result != luc::kOk) return result;

    pdu->set_type(NLusV3Map::pdu_type_of(m_response->command));
    pdu->set_request_id(m_response->reqid);
    const std::int32_t error_status = NLusV3Map::error_status(m_response->errstat);
    pdu->set_error_status(error_status);
    pdu->set_error_index(m_response->errindex);
    if (error_status != 0) {
        // The error index is handed on as received. SNMP counts bindings from 1, so an index of 3
        // means the third binding.
        pdu->get_varbind_list()->set_error(error_status, m_response->errindex);
    } else {
        // The bindings may be reused from an earlier exchange, so statuses left on them are
        // cleared.
        pdu->get_varbind_list()->set_status_all(0);
    }
    return luc::kOk;
}

std::int32_t SnmpV3ResponseReader::convert_target(ILusSnmpTarget* target) {
    // Version, target kind and security level are all checked before the first write, so a
    // response refused here leaves the target unchanged.
    if (m_response->version != SNMP_VERSION_3) return luc::kInvalidArg;
    ILusV3Target* v3 = target->as_v3();
    if (v3 == nullptr) return luc::kInvalidArg;
    const std::int32_t level = NLusV3Map::target_level_of(m_response->securityLevel);
    if (level < 0) return luc::kInvalidArg;
    target->set_version(ILusSnmpTarget::VERSION_3);

    // Net-SNMP gives the name as bytes with a length, while the setter takes terminated text,
    // hence the copy. A missing name becomes an empty string.
    char* name = text_copy(m_response->securityName, m_response->securityName != nullptr ? m_response->securityNameLen : 0);
    if (name == nullptr) return luc::kNoMemory;
    std::int32_t result = v3->set_security_name(name);
    // Freed before the result is checked, so the failure return does not leak it.
    delete[] name;
    if (result != luc::kOk) return result;
    v3->set_security_level(level);

    char* context = text_copy(m_response->contextName, m_response->contextName != nullptr ? m_response->contextNameLen : 0);
    if (context == nullptr) return luc::kNoMemory;
    result = v3->set_context_name(context);
    delete[] context;
    if (result != luc::kOk) return result;

    result = v3->set_engine_id(m_response->securityEngineID, m_response->securityEngineIDLen);
    if (result != luc::kOk) return result;

    // Numeric IPv6 text takes at most 45 characters, which leaves room for '%', a zone of up to 17
    // characters and the terminator.
    char source[64];
    if (m_source != nullptr && m_source->get_address_text() != nullptr) {
        // The sender as the socket saw it, asked again at the target's port.
        ILucNetworkAddress* copy = nullptr;
        // The source is lent and const, so the port is changed on a clone.
        std::int32_t status = m_source->clone(&copy);
        luc::Owned<ILucNetworkAddress> address(copy);
        // Covers two cases: a clone that reports an error, and one that reports success but yields
        // no object, which counts as out of memory.
        if (status != luc::kOk || address == nullptr) return status != luc::kOk ? status : luc::kNoMemory;
        status = address->set_port(0);
        if (status != luc::kOk) return status;
        result = target->set_address(address.get());
        if (result != luc::kOk) return result;
    } else if (NLusV3Engine::source_text(m_response, source, sizeof source)) {
        std::int32_t status = luc::kOk;
        luc::Owned<ILucNetworkAddress> address(luc_create_network_address_from_text(source, 0, &status));
        if (address == nullptr) return status != luc::kOk ? status : luc::kNoMemory;
        result = target->set_address(address.get());
        if (result != luc::kOk) return result;
    }
    // With neither a source nor a readable sender in the response, the target keeps the address it
    // had; this is not an error.
    return luc::kOk;
}

// First makes the list as long as the response, then fills it by position. For 3 bindings and a
// response with 5 variables, two empty bindings are appended; with 1 variable, indexes 2 and 1 are
// removed.
std::int32_t SnmpV3ResponseReader::convert_bindings(ILusPdu* pdu) {
    ILusVarBindList* list = pdu->get_varbind_list();
    std::size_t wanted = 0;
    for (netsnmp_variable_list* v = m_response->variables; v != nullptr; v = v->next_variable) ++wanted;
    while (list->count() > wanted) {
        // Removing from the end keeps the earlier bindings at their positions.
        const std::int32_t removed = list->remove(list->count() - 1, nullptr);
        if (removed != luc::kOk) return removed;
    }
    while (list->count() < wanted) {
        std::int32_t status = luc::kOk;
        luc::Owned<ILusVarBind> binding(lus_create_varbind(&status));
        if (binding == nullptr) return status;
        status = list->push_back(binding.get());
        if (status != luc::kOk) return status;
        // Given up only after push_back() succeeded; until then an early return frees the binding.
        binding.release();
    }
    // m_position and m_variable move together. Both lengths are equal by now, so at() stays within
    // the list.
    m_position = 0;
    for (m_variable = m_response->variables; m_variable != nullptr; m_variable = m_variable->next_variable) {
        const std::int32_t filled = fill_binding(list->at(m_position));
        if (filled != luc::kOk) return filled;
        ++m_position;
    }
    return luc::kOk;
}

std::int32_t SnmpV3ResponseReader::fill_binding(ILusVarBind* binding) {
    if (binding == nullptr) return luc::kInvalidArg;
    std::int32_t status = luc::kOk;
    ILusOid* name = binding->get_oid();
    if (name == nullptr) {
        name = lus_create_oid(&status);
        if (name == nullptr) return status;
        binding->set_oid(name);
    } else {
        // append_arc() adds to what is there, so a reused OID must be emptied or the new name
        // would follow the old one.
        name->as_value()->clear();
    }
    for (std::size_t i = 0; i < m_variable->name_length; ++i) {
        // Net-SNMP's oid type can be 64 bits wide, but SNMP limits an arc to 32 bits, so the cast
        // loses nothing from a valid name.
        status = name->append_arc(static_cast<std::uint32_t>(m_variable->name[i]));
        if (status != luc::kOk) return status;
    }

    const std::int32_t syntax = NLusV3Map::syntax_of(m_variable->type);
    if (syntax < 0) return luc::kLoadFailed;
    ILusValue* value = binding->get_value();
    // An existing value is kept only if its syntax matches. A request's Null placeholder answered
    // by an integer is therefore replaced with a new integer value.
    if (value == nullptr || value->get_syntax() != syntax) {
        value = lus_create_value(syntax, &status);
        if (value == nullptr) return status;
        binding->set_value(value);
    }
    // The value calls back the visit method for its own kind, which reads m_variable. Its result
    // becomes the result of the binding.
    return value->accept(this);
}

std::int32_t SnmpV3ResponseReader::fill_bytes(ILusValue* value) {
    // The length travels with the bytes, so zero bytes inside an octet string survive. A missing
    // buffer is passed as length 0.
    return value->set_bytes(m_variable->val.string, m_variable->val.string != nullptr ? m_variable->val_len : 0);
}

std::int32_t SnmpV3ResponseReader::fill_unsigned(ILusValue* value) {
    if (m_variable->val.integer == nullptr) return luc::kInvalidArg;
    // Net-SNMP holds these values in a signed long. The cast keeps the low 32 bits, so 4294967295
    // comes out right even where long has 32 bits and stores it as -1.
    return value->set_uint32(static_cast<std::uint32_t>(*m_variable->val.integer));
}

std::int32_t SnmpV3ResponseReader::visit_oid(ILusOid* value) {
    value->as_value()->clear();
    // val_len counts bytes, not arcs: with an 8-byte oid type, 72 bytes make 9 arcs.
    const std::size_t arcs = m_variable->val.objid != nullptr ? m_variable->val_len / sizeof(oid) : 0;
    for (std::size_t i = 0; i < arcs; ++i) {
        const std::int32_t status = value->append_arc(static_cast<std::uint32_t>(m_variable->val.objid[i]));
        if (status != luc::kOk) return status;
    }
    return luc::kOk;
}

std::int32_t SnmpV3ResponseReader::visit_octet_string(ILusValue* value) { return fill_bytes(value); }

std::int32_t SnmpV3ResponseReader::visit_integer(ILusValue* value) {
    if (m_variable->val.integer == nullptr) return luc::kInvalidArg;
    return value->set_int32(static_cast<std::int32_t>(*m_variable->val.integer));
}

// Null has no content; once the value has the right syntax there is nothing to copy.
std::int32_t SnmpV3ResponseReader::visit_null(ILusValue*) { return luc::kOk; }
std::int32_t SnmpV3ResponseReader::visit_counter32(ILusValue* value) { return fill_unsigned(value); }
std::int32_t SnmpV3ResponseReader::visit_gauge32(ILusValue* value) { return fill_unsigned(value); }
std::int32_t SnmpV3ResponseReader::visit_timeticks(ILusValue* value) { return fill_unsigned(value); }

std::int32_t SnmpV3ResponseReader::visit_counter64(ILusValue* value) {
    if (m_variable->val.counter64 == nullptr) return luc::kInvalidArg;
    // The number is high * 2^32 + low, set in two halves: high 1 and low 5 stand for 4294967301.
    std::int32_t status = value->set_high32(static_cast<std::uint32_t>(m_variable->val.counter64->high));
    if (status != luc::kOk) return status;
    return value->set_low32(static_cast<std::uint32_t>(m_variable->val.counter64->low));
}

std::int32_t SnmpV3ResponseReader::visit_ip_address(ILusValue* value) { return fill_bytes(value); }
std::int32_t SnmpV3ResponseReader::visit_ipv6_address(ILusValue* value) { return fill_bytes(value); }
// Returning kNotSupported here, as for IPX below, ends the whole conversion and not just this
// binding.
std::int32_t SnmpV3ResponseReader::visit_udp_address(ILusValue*) { return luc::kNotSupported; }
std::int32_t SnmpV3ResponseReader::visit_ipx_address(ILusValue*) { return luc::kNotSupported; }
std::int32_t SnmpV3ResponseReader::visit_exception(ILusValue*) { return luc::kOk; }

namespace NLusV3Engine {

bool source_text(const netsnmp_pdu* pdu, char* text, std::size_t size, std::uint16_t* port) {
    if (pdu == nullptr || text == nullptr || size == 0 || pdu->transport_data == nullptr) return false;
    // The UDP transports keep the sender's socket address first in the data.
    const auto length = static_cast<std::size_t>(pdu->transport_data_length > 0 ? pdu->transport_data_length : 0);
    // The family field must be present in full before it can decide how the rest is read.
    if (length < sizeof(sa_family_t)) return false;
    sockaddr_storage address{};
    // Copied into a zeroed sockaddr_storage because the transport data has no promised alignment.
    // The size is capped at the storage, as the data may carry more than the address.
    std::memcpy(&address, pdu->transport_data, length < sizeof address ? length : sizeof address);
    socklen_t address_length = 0;
    // The family alone is not enough: data too short for that family's whole structure ends in the
    // false branch.
    if (address.ss_family == AF_INET && length >= sizeof(sockaddr_in)) {
        address_length = sizeof(sockaddr_in);
        // Converted from network byte order. The port is stored before the text is made, so it may
        // be set even when the function returns false.
        if (port != nullptr) *port = ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    } else if (address.ss_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
        address_length = sizeof(sockaddr_in6);
        if (port != nullptr) *port = ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    } else {
        return false;
    }
    // Numeric text; a link-local IPv6 sender keeps its zone ("fe80::1%eth0")
    // so that it can be asked directly afterwards.
    const bool done = ::getnameinfo(reinterpret_cast<const sockaddr*>(&address), address_length, text,
                                    static_cast<socklen_t>(size), nullptr, 0, NI_NUMERICHOST) == 0;
    // Also false when the text does not fit into size bytes, so the caller must not read text
    // after false.
    return done;
}

}  // namespace NLusV3Engine
