#include "snmp/session/v3_request.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "framework/log.h"
#include "framework/owned.h"
#include "framework/status.h"
#include "snmp/model/buffer.h"
#include "snmp/model/oid.h"
#include "snmp/model/value.h"
#include "snmp/model/varbind_list.h"
#include "snmp/session/v3_error_map.h"
#include "snmp/session/v3_netsnmp.h"

static_assert(std::is_same_v<oid, unsigned long>, "the OID buffer is declared with Net-SNMP's sub-identifier type");
static_assert(SnmpV3Request::kOidCapacity == MAX_OID_LEN, "the OID buffer holds Net-SNMP's longest OID");

namespace {

constexpr std::size_t kProtocolOidLength = 10;
constexpr std::uint16_t kDefaultUdpPort = 161;
constexpr oid kAuthMd5[kProtocolOidLength] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 2};
constexpr oid kAuthSha[kProtocolOidLength] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 3};
constexpr oid kPrivDes[kProtocolOidLength] = {1, 3, 6, 1, 6, 3, 10, 1, 2, 2};
constexpr oid kPrivAes[kProtocolOidLength] = {1, 3, 6, 1, 6, 3, 10, 1, 2, 4};

const oid* auth_oid(std::int32_t protocol) {
    switch (protocol) {
        case 1: return kAuthMd5;
        case 2: return kAuthSha;
        default: return nullptr;
    }
}

const oid* priv_oid(std::int32_t protocol) {
    switch (protocol) {
        case 1: return kPrivDes;
        case 2: return kPrivAes;
        default: return nullptr;
    }
}

// Localisable key Ku from a pass phrase; an empty phrase leaves no key.
std::int32_t make_key(const oid* hash, const char* phrase, u_char* key, size_t* key_length,
                      netsnmp_session* session) {
    if (phrase == nullptr || phrase[0] == '\0') {
        *key_length = 0;
        return luc::kOk;
    }
    const int result = generate_Ku(hash, kProtocolOidLength,
                                   reinterpret_cast<const u_char*>(phrase), std::strlen(phrase), key, key_length);
    if (result != SNMPERR_SUCCESS) {
        session->s_snmp_errno = result;
        NLusV3Engine::log_error_line("generate_Ku", session);
        *key_length = 0;
        return NLusV3Map::error(result);
    }
    return luc::kOk;
}

}  // namespace

namespace NLusV3Engine {

std::int32_t peer_name(const ILucNetworkAddress* address, std::uint16_t target_port, char* out, std::size_t size) {
    if (address == nullptr || out == nullptr || size == 0) return luc::kInvalidArg;
    const char* text = address->get_address_text();
    if (text == nullptr) return luc::kInvalidArg;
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
    if (written < 0 || static_cast<std::size_t>(written) >= size) {
        out[0] = '\0';
        return luc::kInvalidArg;
    }
    return luc::kOk;
}

bool cache_key(ILusSnmpTarget* target, CLusV3Cache::Key* out) {
    if (target == nullptr || out == nullptr || target->get_kind() != ILusSnmpTarget::KIND_V3 ||
        target->get_version() != ILusSnmpTarget::VERSION_3) {
        return false;
    }
    ILusV3Target* v3 = target->as_v3();
    if (v3 == nullptr) return false;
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
    if (name_length >= sizeof out->user) return false;
    std::memcpy(out->user, name, name_length);
    out->level = NLusV3Map::net_level_of(v3->get_security_level());
    if (out->level < 0) return false;
    out->auth = v3->get_auth_protocol();
    out->priv = v3->get_priv_protocol();
    // Digests only: the cache never holds a pass phrase.
    const char* phrases[2] = {v3->get_auth_pass_phrase(), v3->get_priv_pass_phrase()};
    unsigned char* digests[2] = {out->auth_digest, out->priv_digest};
    for (int i = 0; i < 2; ++i) {
        if (phrases[i] == nullptr || phrases[i][0] == '\0') continue;
        size_t length = CLusV3Cache::kDigestSize;
        if (sc_hash(kAuthSha, kProtocolOidLength, reinterpret_cast<const u_char*>(phrases[i]),
                    std::strlen(phrases[i]), digests[i], &length) != SNMPERR_SUCCESS) {
            lus_wipe(out, sizeof *out);
            return false;
        }
    }
    return true;
}

void log_error_line(const char* call, netsnmp_session* session) {
    int system_error = 0;
    int snmp_error_number = 0;
    char* text = nullptr;
    if (session != nullptr) snmp_error(session, &system_error, &snmp_error_number, &text);
    if (system_error != 0 && snmp_error_number != 0 && text != nullptr && text[0] != '\0') {
        luc_log("snmp", LOG_ERROR, "%s(): ErrNo = %d, SnmpErrNo = %d, %s", call, system_error, snmp_error_number,
                text);
    } else {
        luc_log("snmp", LOG_ERROR, "%s(): unknown", call);
    }
    std::free(text);
}

}  // namespace NLusV3Engine

SnmpV3Request::~SnmpV3Request() {
    if (m_pdu != nullptr) snmp_free_pdu(m_pdu);
    if (m_handle != nullptr) snmp_sess_close(m_handle);
}

netsnmp_session* SnmpV3Request::session() const {
    return m_handle != nullptr ? snmp_sess_session(m_handle) : nullptr;
}

netsnmp_pdu* SnmpV3Request::take_pdu() {
    netsnmp_pdu* pdu = m_pdu;
    m_pdu = nullptr;
    return pdu;
}

std::int32_t SnmpV3Request::open(ILusSnmpTarget* target, ILusPdu* pdu, bool discovery) {
    return open_with(target, pdu, discovery, nullptr, false);
}

std::int32_t SnmpV3Request::open_known(ILusSnmpTarget* target, ILusPdu* pdu, const CLusV3Cache::Engine* cached,
                                       bool rediscover) {
    return open_with(target, pdu, false, cached, rediscover);
}

std::int32_t SnmpV3Request::open_with(ILusSnmpTarget* target, ILusPdu* pdu, bool discovery,
                                      const CLusV3Cache::Engine* cached, bool rediscover) {
    if (target == nullptr || pdu == nullptr) return luc::kInvalidArg;
    if (target->get_kind() != ILusSnmpTarget::KIND_V3) return luc::kNotSupported;
    ILusV3Target* v3 = target->as_v3();
    if (v3 == nullptr) return luc::kNotSupported;
    // The PDU first: a request that cannot be built sends nothing (opening
    // the session already probes the engine).
    const std::int32_t built = build(pdu);
    if (built != luc::kOk) return built;
    return open_session(target, v3, discovery, cached, rediscover);
}

bool SnmpV3Request::learn(CLusV3Cache::Engine* out) const {
    netsnmp_session* s = session();
    if (s == nullptr || s->securityEngineID == nullptr || s->securityEngineIDLen == 0 ||
        s->securityEngineIDLen > sizeof out->engine_id) {
        return false;
    }
    lus_wipe(out, sizeof *out);
    std::memcpy(out->engine_id, s->securityEngineID, s->securityEngineIDLen);
    out->engine_id_length = s->securityEngineIDLen;
    if (s->securityLevel == SNMP_SEC_LEVEL_AUTHNOPRIV || s->securityLevel == SNMP_SEC_LEVEL_AUTHPRIV) {
        struct usmUser* user = usm_get_user(s->securityEngineID, s->securityEngineIDLen, s->securityName);
        if (user == nullptr || user->authKey == nullptr || user->authKeyLen == 0 ||
            user->authKeyLen > sizeof out->auth_key) {
            return false;
        }
        std::memcpy(out->auth_key, user->authKey, user->authKeyLen);
        out->auth_key_length = user->authKeyLen;
        if (s->securityLevel == SNMP_SEC_LEVEL_AUTHPRIV) {
            if (user->privKey == nullptr || user->privKeyLen == 0 || user->privKeyLen > sizeof out->priv_key) {
                lus_wipe(out, sizeof *out);
                return false;
            }
            std::memcpy(out->priv_key, user->privKey, user->privKeyLen);
            out->priv_key_length = user->privKeyLen;
        }
    }
    u_int boots = 0;
    u_int engine_time = 0;
    if (get_enginetime(s->securityEngineID, static_cast<u_int>(s->securityEngineIDLen), &boots, &engine_time,
                       FALSE) == SNMPERR_SUCCESS) {
        out->boots = boots;
        out->time = engine_time;
    }
    out->seen = std::chrono::steady_clock::now();
    return true;
}

std::int32_t SnmpV3Request::open_session(ILusSnmpTarget* target, ILusV3Target* v3, bool discovery,
                                         const CLusV3Cache::Engine* cached, bool rediscover) {
    netsnmp_session settings;
    snmp_sess_init(&settings);
    if (target->get_version() != ILusSnmpTarget::VERSION_3) return luc::kInvalidArg;
    settings.version = SNMP_VERSION_3;
    // Net-SNMP reads a negative count as "its default" (5 retries).
    settings.retries = target->get_retries() > 0 ? target->get_retries() : 0;
    settings.timeout = NLusV3Map::timeout_microseconds(target->get_timeout());

    const char* name = v3->get_security_name();
    if (name != nullptr && name[0] != '\0') {
        settings.securityName = const_cast<char*>(name);
        settings.securityNameLen = std::strlen(name);
    }
    const std::int32_t level = NLusV3Map::net_level_of(v3->get_security_level());
    if (level < 0) return luc::kInvalidArg;
    settings.securityLevel = level;

    if (level == SNMP_SEC_LEVEL_AUTHNOPRIV || level == SNMP_SEC_LEVEL_AUTHPRIV) {
        const oid* auth = auth_oid(v3->get_auth_protocol());
        if (auth == nullptr) return luc::kInvalidArg;
        settings.securityAuthProto = const_cast<oid*>(auth);
        settings.securityAuthProtoLen = kProtocolOidLength;
    }
    if (cached != nullptr && (level == SNMP_SEC_LEVEL_AUTHNOPRIV || level == SNMP_SEC_LEVEL_AUTHPRIV)) {
        // Keys already localised for this engine: Net-SNMP copies them into
        // its user as they are.
        settings.securityAuthKeyLen = 0;
        settings.securityAuthLocalKey = const_cast<u_char*>(cached->auth_key);
        settings.securityAuthLocalKeyLen = cached->auth_key_length;
        if (level == SNMP_SEC_LEVEL_AUTHPRIV) {
            const oid* priv = priv_oid(v3->get_priv_protocol());
            if (priv == nullptr) return luc::kInvalidArg;
            settings.securityPrivProto = const_cast<oid*>(priv);
            settings.securityPrivProtoLen = kProtocolOidLength;
            settings.securityPrivKeyLen = 0;
            settings.securityPrivLocalKey = const_cast<u_char*>(cached->priv_key);
            settings.securityPrivLocalKeyLen = cached->priv_key_length;
        }
    } else if (level == SNMP_SEC_LEVEL_AUTHNOPRIV || level == SNMP_SEC_LEVEL_AUTHPRIV) {
        const oid* auth = auth_oid(v3->get_auth_protocol());
        settings.securityAuthKeyLen = USM_AUTH_KU_LEN;
        std::int32_t made = make_key(auth, v3->get_auth_pass_phrase(), settings.securityAuthKey,
                                     &settings.securityAuthKeyLen, &settings);
        if (made != luc::kOk) return made;
        if (level == SNMP_SEC_LEVEL_AUTHPRIV) {
            const oid* priv = priv_oid(v3->get_priv_protocol());
            if (priv == nullptr) return luc::kInvalidArg;
            settings.securityPrivProto = const_cast<oid*>(priv);
            settings.securityPrivProtoLen = kProtocolOidLength;
            settings.securityPrivKeyLen = USM_PRIV_KU_LEN;
            // The privacy key is made with the authentication hash.
            made = make_key(auth, v3->get_priv_pass_phrase(), settings.securityPrivKey,
                            &settings.securityPrivKeyLen, &settings);
            if (made != luc::kOk) {
                std::memset(settings.securityAuthKey, 0, sizeof settings.securityAuthKey);
                return made;
            }
        }
    }

    const char* context = v3->get_context_name();
    if (context != nullptr && context[0] != '\0') {
        settings.contextName = const_cast<char*>(context);
        settings.contextNameLen = std::strlen(context);
    }

    char peer[160];
    const std::int32_t named = NLusV3Engine::peer_name(target->get_address(), target->get_port(), peer, sizeof peer);
    if (named != luc::kOk) return named;
    settings.peername = peer;

    const ILusBuffer* engine_id = v3->get_engine_id();
    if (cached != nullptr) {
        settings.securityEngineID = const_cast<u_char*>(cached->engine_id);
        settings.securityEngineIDLen = cached->engine_id_length;
        // Boots/time go on as the engine's clock did since they were read;
        // Net-SNMP sets them for the engine when the session opens.
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - cached->seen).count();
        settings.engineBoots = cached->boots;
        settings.engineTime = cached->time + static_cast<u_int>(elapsed > 0 ? elapsed : 0);
    } else if (!rediscover && engine_id != nullptr && engine_id->length() > 0) {
        settings.securityEngineID = const_cast<u_char*>(engine_id->bytes());
        settings.securityEngineIDLen = engine_id->length();
    }
    // Discovery probes by itself; Net-SNMP's probe at opening would stop at
    // the first engine that answers.
    if (discovery) settings.flags |= SNMP_FLAGS_DONT_PROBE;

    m_handle = snmp_sess_open(&settings);
    // The keys live on in the opened session only.
    std::memset(settings.securityAuthKey, 0, sizeof settings.securityAuthKey);
    std::memset(settings.securityPrivKey, 0, sizeof settings.securityPrivKey);
    if (m_handle == nullptr) {
        NLusV3Engine::log_error_line("snmp_open", &settings);
        const std::int32_t mapped = NLusV3Map::error(settings.s_snmp_errno);
        return mapped == lus::kSnmpFailed ? luc::kInvalidArg : mapped;
    }
    if (cached != nullptr && (cached->boots != 0 || cached->time != 0)) {
        set_enginetime(cached->engine_id, static_cast<u_int>(cached->engine_id_length), settings.engineBoots,
                       settings.engineTime, TRUE);
    }
    return luc::kOk;
}

std::int32_t SnmpV3Request::build(ILusPdu* pdu) {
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
            NLusV3Engine::log_error_line("snmpv3_build_probe_pdu", session());
            return luc::kNoMemory;
        }
        m_pdu->version = SNMP_VERSION_3;
        m_pdu->securityModel = SNMP_SEC_MODEL_USM;
        m_pdu->securityLevel = SNMP_SEC_LEVEL_NOAUTH;
        m_pdu->securityName = static_cast<char*>(std::calloc(1, 1));
        m_pdu->securityNameLen = 0;
        if (m_pdu->securityName == nullptr) return luc::kNoMemory;
        return luc::kOk;
    }

    const std::int32_t command = NLusV3Map::command_of(pdu->get_type());
    if (command < 0) return luc::kNotSupported;
    m_pdu = snmp_pdu_create(command);
    if (m_pdu == nullptr) {
        NLusV3Engine::log_error_line("snmp_pdu_create", session());
        return luc::kNoMemory;
    }
    ILusVarBindList* list = pdu->get_varbind_list();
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
        m_oid_length = kOidCapacity;
        if (snmp_parse_oid(name->text(), m_oid, &m_oid_length) == nullptr) {
            NLusV3Engine::log_error_line("snmp_parse_oid", session());
            return luc::kInvalidArg;
        }
        const std::int32_t added = value->accept(this);
        if (added != luc::kOk) return added;
    }
    return luc::kOk;
}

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
        result = snmp_add_var(m_pdu, m_oid, m_oid_length, type, text->length() > 0 ? text->data() : "");
    }
    if (result != SNMPERR_SUCCESS) {
        netsnmp_session* s = session();
        if (s != nullptr) s->s_snmp_errno = result;
        NLusV3Engine::log_error_line("snmp_add_var", s);
        return NLusV3Map::error(result);
    }
    return luc::kOk;
}

std::int32_t SnmpV3Request::visit_oid(ILusOid* value) {
    return value != nullptr ? add_text(value->as_value(), 'o') : luc::kInvalidArg;
}
std::int32_t SnmpV3Request::visit_octet_string(ILusValue* value) { return add_text(value, 's'); }
std::int32_t SnmpV3Request::visit_integer(ILusValue* value) { return add_text(value, 'i'); }
std::int32_t SnmpV3Request::visit_null(ILusValue*) {
    if (snmp_add_null_var(m_pdu, m_oid, m_oid_length) == nullptr) {
        NLusV3Engine::log_error_line("snmp_add_var", session());
        return luc::kNoMemory;
    }
    return luc::kOk;
}
std::int32_t SnmpV3Request::visit_counter32(ILusValue* value) { return add_text(value, 'c'); }
std::int32_t SnmpV3Request::visit_gauge32(ILusValue* value) { return add_text(value, 'u'); }
std::int32_t SnmpV3Request::visit_timeticks(ILusValue* value) { return add_text(value, 't'); }
std::int32_t SnmpV3Request::visit_counter64(ILusValue* value) { return add_text(value, 'C'); }
std::int32_t SnmpV3Request::visit_ip_address(ILusValue* value) { return add_text(value, 'a'); }
std::int32_t SnmpV3Request::visit_ipv6_address(ILusValue*) { return luc::kNotSupported; }
std::int32_t SnmpV3Request::visit_udp_address(ILusValue*) { return luc::kNotSupported; }
std::int32_t SnmpV3Request::visit_ipx_address(ILusValue*) { return luc::kNotSupported; }
std::int32_t SnmpV3Request::visit_exception(ILusValue*) { return luc::kNotSupported; }
