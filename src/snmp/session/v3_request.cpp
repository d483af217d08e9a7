/*
 * Turns a library PDU into a Net-SNMP request PDU, and a target into the peer name and cache key
 * under which its SNMPv3 state can be found. SnmpV3Request::build() walks the bindings one at a
 * time: it parses the name into m_oid, then has the value call back the matching visit method,
 * which adds a variable under that OID. The visit methods therefore depend on m_pdu, m_oid and
 * m_oid_length as build() has just set them and are of no use outside it. The finished PDU stays
 * with the request until take_pdu() hands it over.
 */
#include "snmp/session/v3_request.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "framework/log.h"
#include "framework/owned.h"
#include "framework/status.h"
#include "snmp/model/buffer.h"
#include "snmp/model/oid.h"
#include "snmp/model/value.h"
#include "snmp/model/varbind_list.h"
#include "snmp/session/v3_engine.h"
#include "snmp/session/v3_error_map.h"
#include "snmp/session/v3_netsnmp.h"

// m_oid is passed to Net-SNMP as an oid array, while the header declares it without Net-SNMP's
// types; a build with another sub-identifier type has to stop here.
static_assert(std::is_same_v<oid, unsigned long>, "the OID buffer is declared with Net-SNMP's sub-identifier type");
static_assert(SnmpV3Request::kOidCapacity == MAX_OID_LEN, "the OID buffer holds Net-SNMP's longest OID");

namespace {

// Counted in sub-identifiers, not bytes: the length of usmHMACSHA1AuthProtocol, as sc_hash expects
// it.
constexpr std::size_t kProtocolOidLength = 10;
constexpr std::uint16_t kDefaultUdpPort = 161;

// Dotted decimal text ("1.3.6.1", a leading dot allowed) into at most
// *length arcs, as snmp_parse_oid reads it but without its MIB lookups;
// false for anything else.
bool numeric_oid(const char* text, oid* out, std::size_t* length) {
    const char* p = text != nullptr && *text == '.' ? text + 1 : text;
    if (p == nullptr || *p == '\0') return false;
    std::size_t n = 0;
    for (;;) {
        // Each pass must start on a digit, which also refuses "1..3" and a trailing dot as in
        // "1.3.". The room is checked before the arc is stored.
        if (*p < '0' || *p > '9' || n == *length) return false;
        std::uint64_t arc = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            arc = arc * 10 + static_cast<std::uint64_t>(*p - '0');
            // Tested after every digit, so the 64-bit sum cannot overflow: 4294967295 passes,
            // 4294967296 is refused.
            if (arc > 0xffffffffu) return false;
        }
        out[n++] = static_cast<oid>(arc);
        if (*p == '\0') break;
        if (*p++ != '.') return false;
    }
    *length = n;
    return true;
}

}  // namespace

namespace NLusV3Engine {

std::int32_t peer_name(const ILucNetworkAddress* address, std::uint16_t target_port, char* out, std::size_t size) {
    if (address == nullptr || out == nullptr || size == 0) return luc::kInvalidArg;
    const char* text = address->get_address_text();
    if (text == nullptr) return luc::kInvalidArg;
    // The address's own port wins over the target's; 0 counts as not given, and the name is then
    // written without a port.
    const std::uint16_t port = address->get_port() != 0 ? address->get_port() : target_port;
    int written = -1;
    switch (address->get_protocol()) {
        case ILucNetworkAddress::PROTOCOL_UDP6:
            written = port != 0 ? std::snprintf(out, size, "udp6:[%s]:%u", text, static_cast<unsigned>(port))
                                : std::snprintf(out, size, "udp6:[%s]", text);
            break;
        case ILucNetworkAddress::PROTOCOL_UDP:
            written = port != 0 ? std::snprintf(out, size, "%s:%u", text, static_cast<unsigned>(port))
                                : std::snprintf(out, size, "%s", text);
            break;
        case ILucNetworkAddress::PROTOCOL_IPX:
            written = port != 0 ? std::snprintf(out, size, "ipx:%s/%u", text, static_cast<unsigned>(port))
                                : std::snprintf(out, size, "ipx:%s", text);
            break;
        default:
            return luc::kInvalidArg;
    }
    // snprintf returns the length the whole text needs, so a result equal to `size` already means
    // that the last character was cut. A shortened name could denote another peer, so it is
    // emptied rather than returned.
    if (written < 0 || static_cast<std::size_t>(written) >= size) {
        out[0] = '\0';
        return luc::kInvalidArg;
    }
    return luc::kOk;
}

// Fills the key in steps, so *out may be partly written when this returns false and is a key only
// on true.
bool cache_key(ILusSnmpTarget* target, CLusV3Cache::Key* out) {
    if (target == nullptr || out == nullptr || target->get_kind() != ILusSnmpTarget::KIND_V3 ||
        target->get_version() != ILusSnmpTarget::VERSION_3) {
        return false;
    }
    ILusV3Target* v3 = target->as_v3();
    if (v3 == nullptr) return false;
    // Clears the whole key first: the user name is copied below without its terminator and relies
    // on the zero bytes behind it.
    std::memset(out, 0, sizeof *out);
    const ILucNetworkAddress* address = target->get_address();
    std::uint16_t port = target->get_port();
    // A UDP peer without a port is asked at Net-SNMP's default, 161: the same
    // agent as the one named with it (a walk's next step names its peer by
    // the reply's address alone).
    if (port == 0 && address != nullptr && address->get_port() == 0 &&
        (address->get_protocol() == ILucNetworkAddress::PROTOCOL_UDP ||
         address->get_protocol() == ILucNetworkAddress::PROTOCOL_UDP6)) {
        port = kDefaultUdpPort;
    }
    if (peer_name(address, port, out->peer, sizeof out->peer) != luc::kOk) return false;
    const char* name = v3->get_security_name();
    if (name == nullptr) name = "";
    const std::size_t name_length = std::strlen(name);
    // A name exactly as long as the field is refused too, as it would leave no room for the
    // terminator.
    if (name_length >= sizeof out->user) return false;
    std::memcpy(out->user, name, name_length);
    out->level = NLusV3Map::net_level_of(v3->get_security_level());
    if (out->level < 0) return false;
    out->auth = v3->get_auth_protocol();
    out->priv = v3->get_priv_protocol();
    // A digest only: the cache never holds a pass phrase. Both phrases go
    // into one digest (hashing's cost is mostly per call), the first one's
    // length ahead so that no other pair of phrases makes the same bytes.
    void* part = nullptr;
    // The memo is optional. If the target offers one that already holds the digest, the phrases
    // are neither read nor hashed again.
    ILusV3PhraseMemo* memo = target->query_interface(ILusSnmpTarget::PART_V3_MEMO, &part) == luc::kOk
                                 ? static_cast<ILusV3PhraseMemo*>(part)
                                 : nullptr;
    static_assert(ILusV3PhraseMemo::kDigestSize == CLusV3Cache::kDigestSize, "one digest size");
    if (memo != nullptr && memo->get_phrase_digest(out->phrase_digest)) return true;
    const char* auth = v3->get_auth_pass_phrase();
    const char* priv = v3->get_priv_pass_phrase();
    const std::size_t auth_length = auth != nullptr ? std::strlen(auth) : 0;
    const std::size_t priv_length = priv != nullptr ? std::strlen(priv) : 0;
    // A missing phrase and an empty one count the same. With neither there is nothing to hash, and
    // the memo is left unset.
    if (auth_length == 0 && priv_length == 0) return true;
    unsigned char small[512];
    // Eight bytes of length, then both phrases, so phrases of up to 504 bytes together fit the
    // stack buffer and need no allocation.
    const std::size_t size = 8 + auth_length + priv_length;
    unsigned char* bytes = size <= sizeof small ? small : new (std::nothrow) unsigned char[size];
    if (bytes == nullptr) {
        lus_wipe(out, sizeof *out);
        return false;
    }
    // Lowest byte first. Without this prefix "abc" with "de" and "abcd" with "e" would both hash
    // as "abcde"; with it the first bytes are 3 and 4.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(static_cast<std::uint64_t>(auth_length) >> (8 * i));
    if (auth_length > 0) std::memcpy(bytes + 8, auth, auth_length);
    if (priv_length > 0) std::memcpy(bytes + 8 + auth_length, priv, priv_length);
    // In and out for sc_hash: the room for the digest going in, the digest's length coming back.
    size_t length = CLusV3Cache::kDigestSize;
    const bool made = sc_hash(usmHMACSHA1AuthProtocol, kProtocolOidLength, bytes, size, out->phrase_digest,
                              &length) == SNMPERR_SUCCESS;
    // The buffer holds both phrases in clear, so it is wiped on success and failure alike, and
    // before the heap block is given back.
    lus_wipe(bytes, size);
    if (bytes != small) delete[] bytes;
    if (!made) {
        lus_wipe(out, sizeof *out);
        return false;
    }
    // Reached only with a digest that was really made, so a failed hash is never remembered.
    if (memo != nullptr) memo->set_phrase_digest(out->phrase_digest);
    return true;
}

void log_error_line(const char* call, netsnmp_session* session) {
    // build() calls this with its own scope open, so scopes must be able to nest on one thread.
    CLusV3EngineScope engine;
    int system_error = 0;
    int snmp_error_number = 0;
    char* text = nullptr;
    if (session != nullptr) snmp_error(session, &system_error, &snmp_error_number, &text);
    // The long line needs both error numbers and a text; a null session leaves all three unset and
    // gets the short line.
    if (system_error != 0 && snmp_error_number != 0 && text != nullptr && text[0] != '\0') {
        luc_log("snmp", LOG_ERROR, "%s(): ErrNo = %d, SnmpErrNo = %d, %s", call, system_error, snmp_error_number,
                text);
    } else {
        luc_log("snmp", LOG_ERROR, "%s(): unknown", call);
    }
    // snmp_error allocates the text for its caller; freeing null is harmless when it was not
    // called.
    std::free(text);
}

void log_error(const char* call, int snmp_error) {
    netsnmp_session session;
    std::memset(&session, 0, sizeof session);
    session.s_snmp_errno = snmp_error;
    log_error_line(call, &session);
}

}  // namespace NLusV3Engine

SnmpV3Request::~SnmpV3Request() {
    if (m_pdu != nullptr) snmp_free_pdu(m_pdu);
}

// Clearing m_pdu is what passes the ownership on: the destructor and the next build() then leave
// the PDU alone. Call it only after build() returned kOk, since a build that fails midway keeps
// its unfinished PDU here.
netsnmp_pdu* SnmpV3Request::take_pdu() {
    netsnmp_pdu* pdu = m_pdu;
    m_pdu = nullptr;
    return pdu;
}

std::int32_t SnmpV3Request::build(ILusPdu* pdu) {
    // Net-SNMP parses OIDs and values with its process-wide settings.
    CLusV3EngineScope engine;
    // A request can be built again; the PDU of an earlier build that was not taken is freed first.
    if (m_pdu != nullptr) {
        snmp_free_pdu(m_pdu);
        m_pdu = nullptr;
    }
    if (!m_probe && pdu == nullptr) return luc::kInvalidArg;
    if (m_probe) {
        // Engine-ID probe: an empty GET from the empty user without
        // authentication; every engine answers it with a Report naming its ID.
        m_pdu = snmp_pdu_create(SNMP_MSG_GET);
        if (m_pdu == nullptr) {
            NLusV3Engine::log_error_line("snmpv3_build_probe_pdu", nullptr);
            return luc::kNoMemory;
        }
        m_pdu->version = SNMP_VERSION_3;
        m_pdu->securityModel = SNMP_SEC_MODEL_USM;
        m_pdu->securityLevel = SNMP_SEC_LEVEL_NOAUTH;
        // An empty string on the heap rather than a literal, because snmp_free_pdu frees
        // securityName.
        m_pdu->securityName = static_cast<char*>(std::calloc(1, 1));
        m_pdu->securityNameLen = 0;
        if (m_pdu->securityName == nullptr) return luc::kNoMemory;
        // A probe may be built without a library PDU; it then keeps the request id snmp_pdu_create
        // gave it.
        if (pdu != nullptr) m_pdu->reqid = pdu->get_request_id();
        return luc::kOk;
    }

    const std::int32_t command = NLusV3Map::command_of(pdu->get_type());
    if (command < 0) return luc::kNotSupported;
    m_pdu = snmp_pdu_create(command);
    if (m_pdu == nullptr) {
        NLusV3Engine::log_error_line("snmp_pdu_create", nullptr);
        return luc::kNoMemory;
    }
    m_pdu->reqid = pdu->get_request_id();
    ILusVarBindList* list = pdu->get_varbind_list();
    // A PDU without a list is given an empty one, so the caller's PDU changes here; the loop below
    // then adds nothing.
    if (list == nullptr) {
        std::int32_t status = luc::kOk;
        list = lus_create_varbind_list(&status);
        if (list == nullptr) return status;
        pdu->set_varbind_list(list);
    }
    for (std::size_t i = 0; i < list->count(); ++i) {
        ILusVarBind* binding = list->at(i);
        ILusOid* name = binding != nullptr ? binding->get_oid() : nullptr;
        ILusValue* value = binding != nullptr ? binding->get_value() : nullptr;
        if (name == nullptr || value == nullptr) return luc::kInvalidArg;
        // The length is in and out, so the full capacity is restored for each binding; otherwise a
        // 4-arc name would leave room for only 4 arcs in the next one.
        m_oid_length = kOidCapacity;
        bool parsed = numeric_oid(name->text(), m_oid, &m_oid_length);
        // Names that are not plain dotted decimal, such as symbolic ones, go to Net-SNMP's parser
        // with its MIB lookups.
        if (!parsed) {
            m_oid_length = kOidCapacity;
            parsed = snmp_parse_oid(name->text(), m_oid, &m_oid_length) != nullptr;
        }
        if (!parsed) {
            NLusV3Engine::log_error_line("snmp_parse_oid", nullptr);
            return luc::kInvalidArg;
        }
        // The value picks the visit method for its kind, which adds the variable under m_oid. The
        // first refusal ends the build, with the earlier bindings still in m_pdu.
        const std::int32_t added = value->accept(this);
        if (added != luc::kOk) return added;
    }
    return luc::kOk;
}

// The value writes itself as text and Net-SNMP converts that back according to `type`, the letter
// snmp_add_var uses for the kind. Net-SNMP copies the data into the variable, so the buffer may go
// at return.
std::int32_t SnmpV3Request::add_text(ILusValue* value, char type) {
    std::int32_t status = luc::kOk;
    luc::Owned<ILusBuffer> text(lus_create_buffer(&status));
    if (text == nullptr) return status;
    status = value->write_text(text.get());
    if (status != luc::kOk) return status;
    int result = SNMPERR_SUCCESS;
    if (type == 's') {
        // Explicit length: any byte, NUL included, passes unchanged.
        const u_char* bytes = text->length() > 0 ? text->bytes() : reinterpret_cast<const u_char*>("");
        if (snmp_pdu_add_variable(m_pdu, m_oid, m_oid_length, ASN_OCTET_STR, bytes, text->length()) == nullptr) {
            result = SNMPERR_MALLOC;
        }
    } else {
        // These kinds are read as terminated text without a length; an empty buffer is passed as
        // "".
        result = snmp_add_var(m_pdu, m_oid, m_oid_length, type, text->length() > 0 ? text->data() : "");
    }
    if (result != SNMPERR_SUCCESS) {
        NLusV3Engine::log_error("snmp_add_var", result);
        return NLusV3Map::error(result);
    }
    return luc::kOk;
}

std::int32_t SnmpV3Request::visit_oid(ILusOid* value) {
    return value != nullptr ? add_text(value->as_value(), 'o') : luc::kInvalidArg;
}
std::int32_t SnmpV3Request::visit_octet_string(ILusValue* value) { return add_text(value, 's'); }
std::int32_t SnmpV3Request::visit_integer(ILusValue* value) { return add_text(value, 'i'); }
// A null has no text to convert, so it is added directly. It is the usual value of a binding in a
// request that reads.
std::int32_t SnmpV3Request::visit_null(ILusValue*) {
    if (snmp_add_null_var(m_pdu, m_oid, m_oid_length) == nullptr) {
        NLusV3Engine::log_error_line("snmp_add_var", nullptr);
        return luc::kNoMemory;
    }
    return luc::kOk;
}
// The letter's case matters: 'c' is the 32-bit counter here, 'C' the 64-bit one below.
std::int32_t SnmpV3Request::visit_counter32(ILusValue* value) { return add_text(value, 'c'); }
std::int32_t SnmpV3Request::visit_gauge32(ILusValue* value) { return add_text(value, 'u'); }
std::int32_t SnmpV3Request::visit_timeticks(ILusValue* value) { return add_text(value, 't'); }
std::int32_t SnmpV3Request::visit_counter64(ILusValue* value) { return add_text(value, 'C'); }
std::int32_t SnmpV3Request::visit_ip_address(ILusValue* value) { return add_text(value, 'a'); }
// This kind and the three below have no type letter here; the status goes back through accept()
// and makes build() fail as a whole instead of dropping the binding.
std::int32_t SnmpV3Request::visit_ipv6_address(ILusValue*) { return luc::kNotSupported; }
std::int32_t SnmpV3Request::visit_udp_address(ILusValue*) { return luc::kNotSupported; }
std::int32_t SnmpV3Request::visit_ipx_address(ILusValue*) { return luc::kNotSupported; }
std::int32_t SnmpV3Request::visit_exception(ILusValue*) { return luc::kNotSupported; }
