/*
 * Builds and holds what an SNMP request to one device needs: the peer address, a target of one of
 * two kinds, and the PDU. init drops the previous set, sets the peer, derives the message size
 * from the peer's protocol, fills the target that the version calls for and ends with an empty
 * PDU, to which add_oid then adds names. The stored version later decides which target
 * current_target hands out. The community text is kept from one init to the next unless the
 * endpoint brings another.
 */
#include "components/request_parts.h"

#include <cstring>

#include "framework/status.h"
#include "snmp/model/oid.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"

namespace {

constexpr std::int32_t kVersionV3 = ILusSnmpTarget::VERSION_3;

}  // namespace

CLucRequestParts::CLucRequestParts() { set_community("public"); }

CLucRequestParts::~CLucRequestParts() { release_all(); }

// Leaves all four pointers null, so until init succeeds again the components find no PDU and
// answer kNotInitialised.
void CLucRequestParts::release_all() {
    m_peer.reset();
    m_pdu.reset();
    m_community_target.reset();
    m_v3_target.reset();
}

// Null gives an empty community. A long text is cut where n reaches 255, which leaves the last of
// the 256 bytes for the NUL. Call this before init, which hands the text to the target.
void CLucRequestParts::set_community(const char* text) {
    std::size_t n = 0;
    if (text != nullptr) {
        while (n + 1 < kCommunitySize && text[n] != '\0') ++n;
        std::memcpy(m_community, text, n);
    }
    m_community[n] = '\0';
}

ILusSnmpTarget* CLucRequestParts::current_target() const {
    if (m_version == kVersionV3) return m_v3_target != nullptr ? m_v3_target->as_target() : nullptr;
    return m_community_target != nullptr ? m_community_target->as_target() : nullptr;
}

std::int32_t CLucRequestParts::init(const LucEndpoint& endpoint) {
    release_all();  // a second init starts afresh instead of leaking
    if (endpoint.community != nullptr) set_community(endpoint.community);
    const std::int32_t version = endpoint.version;
    const std::int32_t timeout = endpoint.timeout;
    const std::int32_t retries = endpoint.retries;
    const unsigned max_message_size = endpoint.max_message_size;
    std::int32_t status = luc::kOk;
    m_peer.reset(luc_create_network_address(&status));
    if (!m_peer) return status;
    status = m_peer->set(endpoint.address, endpoint.transport, endpoint.port);
    if (status != luc::kOk) return status;

    // The cap follows the protocol that the peer reports once its address is set, not the
    // transport asked for in the endpoint.
    const ILucNetworkAddress::EProtocol used = m_peer->get_protocol();
    const unsigned cap = (used == ILucNetworkAddress::PROTOCOL_UDP || used == ILucNetworkAddress::PROTOCOL_UDP6)
                             ? kMaxMessageUdp
                             : kMaxMessageIpx;
    // Zero stands for no wish and gets the cap. Over UDP, 0 and 2000 both become 1400 while 484
    // stays 484; with the smaller cap, 600 becomes 546.
    const unsigned size = (max_message_size == 0 || max_message_size > cap) ? cap : max_message_size;

    m_version = version;
    ILusSnmpTarget* target = nullptr;
    if (version == kVersionV3) {
        m_v3_target.reset(lus_create_v3_target(&status));
        if (!m_v3_target) return status;
        target = m_v3_target->as_target();
        target->set_timeout(timeout);
        target->set_retries(retries);
        target->set_version(kVersionV3);
        status = target->set_address(m_peer.get());
        if (status != luc::kOk) return status;
        // Refusals (a user name over 32 characters) leave the field empty;
        // a text lost for lack of memory fails the request instead.
        const LucV3Params& p = endpoint.v3;
        // All seven setters run, in this order, before a result is looked at, so one refused field
        // does not keep the later ones from being stored.
        const std::int32_t stored[] = {
            m_v3_target->set_security_name(p.user_name),     m_v3_target->set_security_level(p.security_level),
            m_v3_target->set_auth_protocol(p.auth_protocol), m_v3_target->set_priv_protocol(p.priv_protocol),
            m_v3_target->set_auth_pass_phrase(p.auth_pass_phrase),
            m_v3_target->set_priv_pass_phrase(p.priv_pass_phrase), m_v3_target->set_context_name(p.context_name)};
        for (const std::int32_t s : stored) {
            if (s == luc::kNoMemory) return s;
        }
    } else {
        m_community_target.reset(lus_create_community_target(&status));
        if (!m_community_target) return status;
        target = m_community_target->as_target();
        target->set_timeout(timeout);
        target->set_retries(retries);
        target->set_version(ILusSnmpTarget::VERSION_1);
        status = m_community_target->set_community(m_community);
        if (status != luc::kOk) return status;
        status = target->set_address(m_peer.get());
        if (status != luc::kOk) return status;
    }
    target->set_max_message_size(size);

    // Made last: after an init that failed at any step m_pdu is null, and add_oid refuses to work
    // on half-built parts.
    m_pdu.reset(lus_create_pdu(&status));
    return status;
}

std::int32_t CLucRequestParts::add_oid(const char* oid, bool append_zero) {
    if (!m_pdu) return luc::kNotInitialised;
    std::int32_t status = luc::kOk;
    luc::Owned<ILusOid> id(lus_create_oid_text(oid, &status));
    if (!id) return status;
    if (append_zero) {
        status = id->append_text("0");
        if (status != luc::kOk) return status;
    }
    // Without a value the binding only names what to read, as GET and GETNEXT need. Until this
    // call a failure frees the OID here and leaves the PDU unchanged.
    return m_pdu->add(id.release(), nullptr);  // the PDU takes it, also when it fails
}
