#include "snmp/session/v3_message.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

#include <openssl/evp.h>

#include "framework/log.h"
#include "framework/owned.h"
#include "framework/status.h"
#include "snmp/ber/ber_reader.h"
#include "snmp/ber/ber_status.h"
#include "snmp/ber/raw_packet.h"
#include "snmp/session/v3_engine.h"
#include "snmp/session/v3_error_map.h"
#include "snmp/session/v3_request.h"
#include "snmp/session/v3_netsnmp.h"

namespace {

constexpr std::size_t kProtocolOidLength = 10;
// The largest UDP datagram: the size the engine announces and accepts.
constexpr long kMaxDatagram = 65507;
// First size of the buffer a message is built in; Net-SNMP grows it.
constexpr std::size_t kBuildBuffer = 2048;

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

// A clock as Net-SNMP's engine-time list holds it, to tell after a parse
// whether a message moved it.
struct LentClock {
    bool clock = false;
    u_int boots = 0;
    u_int time = 0;
    bool authenticated = false;
};

bool clock_known(const SLusV3Peer& peer) {
    return peer.clock_authenticated || peer.engine.boots != 0 || peer.engine.time != 0;
}

u_char* copy_bytes(const void* bytes, std::size_t length) {
    auto* copy = static_cast<u_char*>(std::malloc(length > 0 ? length : 1));
    if (copy != nullptr && length > 0) std::memcpy(copy, bytes, length);
    return copy;
}

oid* copy_oid(const oid* name) {
    return name != nullptr ? snmp_duplicate_objid(name, kProtocolOidLength) : nullptr;
}

bool same(const void* a, std::size_t a_length, const void* b, std::size_t b_length) {
    return a_length == b_length && (a_length == 0 || (a != nullptr && b != nullptr && std::memcmp(a, b, a_length) == 0));
}

bool same_protocol(const oid* name, std::size_t length, const oid* wanted) {
    return wanted != nullptr && name != nullptr &&
           snmp_oid_compare(name, length, wanted, kProtocolOidLength) == 0;
}

// Whether Net-SNMP's user made earlier (for this peer or, lent by the
// session, for an earlier one) is the one make_user would make now.
bool user_current(const SLusV3Peer& peer) {
    const struct usmUser* user = peer.netsnmp_user;
    const CLusV3Cache::Engine& engine = peer.engine;
    return user != nullptr && user->name != nullptr && std::strcmp(user->name, peer.user) == 0 &&
           same(user->engineID, user->engineIDLen, engine.engine_id, engine.engine_id_length) &&
           same(user->authKey, user->authKeyLen, engine.auth_key, engine.auth_key_length) &&
           same(user->privKey, user->privKeyLen, engine.priv_key, engine.priv_key_length) &&
           (peer.level < SNMP_SEC_LEVEL_AUTHNOPRIV ||
            same_protocol(user->authProtocol, user->authProtocolLen, auth_oid(peer.auth_protocol))) &&
           (peer.level < SNMP_SEC_LEVEL_AUTHPRIV ||
            same_protocol(user->privProtocol, user->privProtocolLen, priv_oid(peer.priv_protocol)));
}

// One protocol of a Net-SNMP user (in place of the "none" it was made with)
// and its key, if any; false when memory ran out.
bool set_protocol(oid** protocol, size_t* protocol_length, const oid* name, u_char** key, size_t* key_length,
                  const unsigned char* bytes, std::size_t length) {
    std::free(*protocol);
    *protocol = copy_oid(name);
    *protocol_length = kProtocolOidLength;
    if (*protocol == nullptr) return false;
    if (length == 0) return true;
    *key = copy_bytes(bytes, length);
    *key_length = length;
    return *key != nullptr;
}

// Net-SNMP's user for the peer's engine with the peer's keys; null when
// memory ran out.
struct usmUser* make_user(const SLusV3Peer& peer) {
    const CLusV3Cache::Engine& engine = peer.engine;
    struct usmUser* user = usm_create_user();
    if (user == nullptr) return nullptr;
    user->name = strdup(peer.user);
    user->secName = strdup(peer.user);
    user->engineID = copy_bytes(engine.engine_id, engine.engine_id_length);
    user->engineIDLen = engine.engine_id_length;
    bool made = user->name != nullptr && user->secName != nullptr && user->engineID != nullptr;
    if (made && peer.level >= SNMP_SEC_LEVEL_AUTHNOPRIV) {
        made = set_protocol(&user->authProtocol, &user->authProtocolLen, auth_oid(peer.auth_protocol),
                            &user->authKey, &user->authKeyLen, engine.auth_key, engine.auth_key_length);
    }
    if (made && peer.level == SNMP_SEC_LEVEL_AUTHPRIV) {
        made = set_protocol(&user->privProtocol, &user->privProtocolLen, priv_oid(peer.priv_protocol),
                            &user->privKey, &user->privKeyLen, engine.priv_key, engine.priv_key_length);
    }
    if (!made) {
        usm_free_user(user);
        return nullptr;
    }
    user->userStorageType = ST_READONLY;
    return user;
}

// What Net-SNMP's engine-time list holds between calls, under the engine
// lock: the clock one peer lent (or a message moved) and the peer's view of
// it. Lent again unchanged, it would make the same entry, so the next message
// of that peer finds it in place; any other peer empties the list first.
struct HeldClock {
    std::uint64_t epoch = 0;  // the list's epoch while this is true
    unsigned char engine_id[CLusV3Cache::kEngineIdSize] = {};
    std::size_t engine_id_length = 0;
    u_int boots = 0;
    u_int time = 0;
    std::chrono::steady_clock::time_point seen{};
    bool authenticated = false;
    LentClock entry;  // as Net-SNMP holds it
};
HeldClock g_held;

bool held_for(const SLusV3Peer& peer) {
    const CLusV3Cache::Engine& engine = peer.engine;
    return g_held.epoch == NLusV3Engine::times_epoch() &&
           same(g_held.engine_id, g_held.engine_id_length, engine.engine_id, engine.engine_id_length) &&
           g_held.boots == engine.boots && g_held.time == engine.time && g_held.seen == engine.seen &&
           g_held.authenticated == peer.clock_authenticated;
}

void hold(const SLusV3Peer& peer, const LentClock& entry) {
    const CLusV3Cache::Engine& engine = peer.engine;
    g_held.epoch = NLusV3Engine::times_epoch();
    std::memcpy(g_held.engine_id, engine.engine_id, engine.engine_id_length);
    g_held.engine_id_length = engine.engine_id_length;
    g_held.boots = engine.boots;
    g_held.time = engine.time;
    g_held.seen = engine.seen;
    g_held.authenticated = peer.clock_authenticated;
    g_held.entry = entry;
}

// The peer's user (with its localised keys) and its engine's clock in
// Net-SNMP's lists while alive (the clock stays when kept); the caller holds
// the engine lock. The user goes back to the peer.
class CLentPeer {
public:
    explicit CLentPeer(SLusV3Peer* peer) : m_peer(peer) {
        const CLusV3Cache::Engine& engine = peer->engine;
        if (engine.engine_id_length == 0 || !clock_known(*peer)) {
            // Nothing to lend: nothing of another peer's may be found.
            NLusV3Engine::forget_times();
        } else if (held_for(*peer)) {
            clock = g_held.entry;
            held = true;
        } else {
            NLusV3Engine::forget_times();
            // The engine's clock ran on since it was read.
            const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                                                  engine.seen)
                                     .count();
            const u_int time = engine.time + static_cast<u_int>(elapsed > 0 ? elapsed : 0);
            set_enginetime(engine.engine_id, static_cast<u_int>(engine.engine_id_length), engine.boots, time,
                           peer->clock_authenticated ? TRUE : FALSE);
            clock = LentClock{true, engine.boots, time, peer->clock_authenticated};
            hold(*peer, clock);
            held = true;
        }
        if (engine.engine_id_length == 0) return;
        if (!user_current(*peer)) {
            NLusV3Message::release(peer);
            peer->netsnmp_user = make_user(*peer);
            if (peer->netsnmp_user == nullptr) {
                m_failed = true;
                return;
            }
        }
        usm_add_user(peer->netsnmp_user);
        m_user = true;
    }
    ~CLentPeer() {
        if (m_user) usm_remove_user(m_peer->netsnmp_user);
        if (!m_keep) NLusV3Engine::forget_times();
    }
    CLentPeer(const CLentPeer&) = delete;
    CLentPeer& operator=(const CLentPeer&) = delete;

    bool failed() const { return m_failed; }
    // The engine-time list stays as it is for the next call.
    void keep() { m_keep = true; }
    LentClock clock;
    bool held = false;  // the list holds the peer's clock, as g_held says

private:
    SLusV3Peer* m_peer;
    bool m_user = false;
    bool m_keep = false;
    bool m_failed = false;
};

// Takes the engine's clock back from Net-SNMP after a parse: what an
// authenticated message set, or, while the clock is not authenticated, what
// any message set. True when the peer's clock is then the list's entry.
bool take_clock(SLusV3Peer* peer, const LentClock& lent) {
    CLusV3Cache::Engine& engine = peer->engine;
    const Enginetime entry = search_enginetime_list(engine.engine_id, static_cast<u_int>(engine.engine_id_length));
    if (entry == nullptr) return false;
    const bool authenticated = entry->authenticatedFlag != 0;
    if (lent.clock && entry->engineBoot == lent.boots && entry->engineTime == lent.time &&
        authenticated == lent.authenticated) {
        return true;
    }
    if (!lent.clock && entry->engineBoot == 0 && entry->engineTime == 0) return false;  // a mere placeholder
    if (peer->clock_authenticated && !authenticated) return false;
    engine.boots = entry->engineBoot;
    engine.time = entry->engineTime;
    engine.seen = std::chrono::steady_clock::now();
    peer->clock_authenticated = authenticated;
    hold(*peer, LentClock{true, entry->engineBoot, entry->engineTime, authenticated});
    return true;
}

// The authoritative engine's boots and time in an SNMPv3 message's security
// parameters; false for anything else.
bool message_clock(ILusRawPacket* raw, u_int* boots, u_int* time) {
    CLusBerReader reader(raw);
    std::uint32_t length = 0;
    if (!reader.read_header(0x30, &length) || !reader.read_header(0x02, &length) || !reader.skip(length) ||
        !reader.read_header(0x30, &length) || !reader.skip(length) || !reader.read_header(0x04, &length) ||
        !reader.read_header(0x30, &length) || !reader.read_header(0x04, &length) || !reader.skip(length)) {
        return false;
    }
    u_int* values[2] = {boots, time};
    for (u_int* value : values) {
        if (!reader.read_header(0x02, &length) || length == 0 || length > 5 || length > reader.remaining()) {
            return false;
        }
        std::uint64_t number = 0;
        for (std::uint32_t i = 0; i < length; ++i) number = (number << 8) | reader.current()[i];
        if ((reader.current()[0] & 0x80) != 0 || number > 0xffffffffu) return false;
        reader.skip(length);
        *value = static_cast<u_int>(number);
    }
    return true;
}

void prepare_session(netsnmp_session* session) {
    snmp_sess_init(session);
    session->version = SNMP_VERSION_3;
    session->securityModel = SNMP_SEC_MODEL_USM;
    session->rcvMsgMaxSize = kMaxDatagram;
    session->sndMsgMaxSize = kMaxDatagram;
    session->isAuthoritative = SNMP_SESS_NONAUTHORITATIVE;
}

// Replaces a malloc'd field of a Net-SNMP PDU by a copy of `bytes`.
template <class Field>
bool set_field(Field** field, std::size_t* length, const void* bytes, std::size_t n) {
    u_char* copy = copy_bytes(bytes, n);
    if (copy == nullptr) return false;
    std::free(*field);
    *field = reinterpret_cast<Field*>(copy);
    *length = n;
    return true;
}

// Length of the whole BER element at `data` (header included); 0 when it
// cannot be read within `size`.
std::size_t element_length(const u_char* data, std::size_t size) {
    if (size < 2) return 0;
    std::size_t length = data[1];
    std::size_t header = 2;
    if (length & 0x80) {
        const std::size_t count = length & 0x7f;
        if (count == 0 || count > 4 || size < 2 + count) return 0;
        length = 0;
        for (std::size_t i = 0; i < count; ++i) length = (length << 8) | data[2 + i];
        header += count;
    }
    return header + length <= size ? header + length : 0;
}

}  // namespace

namespace NLusV3Message {

std::int32_t build(SLusV3Peer* peer, netsnmp_pdu* pdu, std::int32_t msg_id, ILusRawPacket** out) {
    *out = nullptr;
    std::int32_t status = luc::kOk;
    luc::Owned<ILusRawPacket> raw(lus_create_raw_packet(&status));
    if (raw == nullptr) return status;
    auto* buffer = static_cast<u_char*>(std::malloc(kBuildBuffer));
    if (buffer == nullptr) return luc::kNoMemory;

    CLusV3EngineScope engine;
    if (engine.status() != luc::kOk) {
        std::free(buffer);
        return engine.status();
    }
    netsnmp_session session;
    prepare_session(&session);
    pdu->version = SNMP_VERSION_3;
    pdu->msgid = msg_id;
    pdu->securityModel = SNMP_SEC_MODEL_USM;
    CLentPeer lent(peer);
    bool ready = !lent.failed();
    const CLusV3Cache::Engine& known = peer->engine;
    if (ready && known.engine_id_length > 0) {
        const std::size_t name_length = std::strlen(peer->user);
        const std::size_t context_length = std::strlen(peer->context);
        ready = set_field(&pdu->securityEngineID, &pdu->securityEngineIDLen, known.engine_id,
                          known.engine_id_length) &&
                set_field(&pdu->contextEngineID, &pdu->contextEngineIDLen, known.engine_id,
                          known.engine_id_length) &&
                set_field(&pdu->securityName, &pdu->securityNameLen, peer->user, name_length + 1) &&
                set_field(&pdu->contextName, &pdu->contextNameLen, peer->context, context_length + 1);
        // The copies keep their NUL; the lengths do not count it.
        pdu->securityNameLen = name_length;
        pdu->contextNameLen = context_length;
        pdu->securityLevel = peer->level;
    } else if (ready && pdu->contextName == nullptr) {
        ready = set_field(&pdu->contextName, &pdu->contextNameLen, "", 1);
        pdu->contextNameLen = 0;
    }
    if (!ready) {
        std::free(buffer);
        return luc::kNoMemory;
    }
    std::size_t size = kBuildBuffer;
    std::size_t offset = 0;
    if (snmp_build(&buffer, &size, &offset, &session, pdu) != 0) {
        std::free(buffer);
        NLusV3Engine::log_error_line("snmp_build", &session);
        const std::int32_t mapped = NLusV3Map::error(session.s_snmp_errno);
        return mapped == luc::kOk ? std::int32_t{lus::kSnmpFailed} : mapped;
    }
#ifdef NETSNMP_USE_REVERSE_ASNENCODING
    const bool forward = (pdu->flags & UCD_MSG_FLAG_FORWARD_ENCODE) != 0;
#else
    const bool forward = true;
#endif
    // Built backwards, the message ends the buffer; forwards, it starts it.
    std::size_t start = 0;
    std::size_t length = offset;
    if (forward) {
        length = element_length(buffer, size);
    } else {
        start = size - offset;
    }
    if (length == 0 || start + length > size) {
        std::free(buffer);
        return lus::kSnmpFailed;
    }
    raw->attach(buffer, start + length, ILusRawPacket::OWNER_MALLOC);
    raw->set_content_offset(start);
    // Building only reads the clock: it stays for the reply.
    if (lent.held) lent.keep();
    *out = raw.release();
    return luc::kOk;
}

std::int32_t parse(SLusV3Peer* peer, ILusRawPacket* raw, bool discovering, netsnmp_pdu** out, int* refused) {
    *out = nullptr;
    *refused = 0;
    auto* pdu = static_cast<netsnmp_pdu*>(std::calloc(1, sizeof(netsnmp_pdu)));
    if (pdu == nullptr) return luc::kNoMemory;
    CLusV3EngineScope engine;
    if (engine.status() != luc::kOk) {
        std::free(pdu);
        return engine.status();
    }
    CLentPeer lent(peer);
    if (lent.failed()) {
        std::free(pdu);
        return luc::kNoMemory;
    }
    netsnmp_session session;
    prepare_session(&session);
    if (snmp_parse(nullptr, &session, pdu, raw->content_start(), raw->content_length()) != 0) {
        *refused = session.s_snmp_errno;
        snmp_free_pdu(pdu);
        return lus::kDecodeFormat;
    }
    CLusV3Cache::Engine& known = peer->engine;
    if (discovering && pdu->command == SNMP_MSG_REPORT && pdu->securityEngineID != nullptr &&
        pdu->securityEngineIDLen > 0 && pdu->securityEngineIDLen <= sizeof known.engine_id) {
        // A new engine: whatever was known of another goes (Net-SNMP's user
        // for it is made again when next needed).
        lus_wipe(&known, sizeof known);
        std::memcpy(known.engine_id, pdu->securityEngineID, pdu->securityEngineIDLen);
        known.engine_id_length = pdu->securityEngineIDLen;
        peer->clock_authenticated = false;
        take_clock(peer, LentClock{});
    } else if (known.engine_id_length > 0 &&
               same(pdu->securityEngineID, pdu->securityEngineIDLen, known.engine_id, known.engine_id_length)) {
        // A message of the lent clock's boots and time, authenticated as
        // it was, left the entry as it was: no need to look it up.
        u_int boots = 0;
        u_int time = 0;
        const bool authenticated = pdu->securityLevel >= SNMP_SEC_LEVEL_AUTHNOPRIV;
        const bool unchanged = lent.held && lent.clock.clock && message_clock(raw, &boots, &time) &&
                               boots == lent.clock.boots && time == lent.clock.time &&
                               authenticated == lent.clock.authenticated;
        // The list holds this engine's clock alone, as the peer has it.
        if (unchanged || take_clock(peer, lent.clock)) lent.keep();
    } else if (known.engine_id_length > 0) {
        take_clock(peer, lent.clock);
    }
    *out = pdu;
    return luc::kOk;
}

bool message_id(ILusRawPacket* raw, std::int32_t* out) {
    if (raw == nullptr) return false;
    CLusBerReader reader(raw);
    std::uint32_t length = 0;
    std::uint8_t version = 0;
    if (!reader.read_header(0x30, &length) || !reader.read_header(0x02, &length) || length != 1 ||
        !reader.read_byte(&version) || version != 3 || !reader.read_header(0x30, &length) ||
        !reader.read_header(0x02, &length) || length == 0 || length > 5 || length > reader.remaining()) {
        return false;
    }
    const std::uint8_t* bytes = reader.current();
    if (bytes[0] & 0x80) return false;  // message ids are never negative
    std::uint64_t value = 0;
    for (std::uint32_t i = 0; i < length; ++i) value = (value << 8) | bytes[i];
    if (value > 0x7fffffffu) return false;
    *out = static_cast<std::int32_t>(value);
    return true;
}

std::int32_t password_key(std::int32_t auth_protocol, const char* phrase, std::size_t phrase_length,
                          unsigned char* out, std::size_t* length) {
    const oid* hash = auth_oid(auth_protocol);
    if (hash == nullptr || phrase == nullptr || out == nullptr || length == nullptr) return luc::kInvalidArg;
    if (phrase_length < USM_LENGTH_P_MIN) {
        // Net-SNMP's own refusal and its log line, which needs the lock.
        CLusV3EngineScope scope;
        size_t made_length = *length;
        const int made = generate_Ku(hash, kProtocolOidLength, reinterpret_cast<const u_char*>(phrase), phrase_length,
                                     out, &made_length);
        if (made == SNMPERR_SUCCESS) {
            *length = made_length;
            return luc::kOk;
        }
        NLusV3Engine::log_error("generate_Ku", made);
        const std::int32_t mapped = NLusV3Map::error(made);
        return mapped == luc::kOk ? std::int32_t{lus::kSnmpFailed} : mapped;
    }
    // The phrase repeated over a megabyte, hashed a block at a time: a block
    // of whole repetitions keeps the next one in step. No megabyte of memory
    // is touched (fresh memory is slow to fault in) nor wiped.
    const EVP_MD* md = auth_protocol == 1 ? EVP_md5() : EVP_sha1();
    constexpr std::size_t kSize = USM_LENGTH_EXPANDED_PASSPHRASE;
    constexpr std::size_t kBlock = 4096;
    unsigned char block[kBlock];
    // A long phrase is its own block.
    const std::size_t repeats = phrase_length < kBlock ? kBlock / phrase_length : 0;
    for (std::size_t i = 0; i < repeats; ++i) std::memcpy(block + i * phrase_length, phrase, phrase_length);
    const unsigned char* chunk = repeats > 0 ? block : reinterpret_cast<const unsigned char*>(phrase);
    const std::size_t chunk_length = repeats > 0 ? repeats * phrase_length : phrase_length;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (context == nullptr) {
        lus_wipe(block, sizeof block);
        return luc::kNoMemory;
    }
    unsigned int made_length = 0;
    bool made = md != nullptr && EVP_DigestInit_ex(context, md, nullptr) == 1 &&
                *length >= static_cast<std::size_t>(EVP_MD_size(md));
    for (std::size_t done = 0; made && done < kSize;) {
        const std::size_t step = chunk_length < kSize - done ? chunk_length : kSize - done;
        made = EVP_DigestUpdate(context, chunk, step) == 1;
        done += step;
    }
    made = made && EVP_DigestFinal_ex(context, out, &made_length) == 1;
    EVP_MD_CTX_free(context);
    lus_wipe(block, sizeof block);
    if (!made) {
        luc_log("snmp", LOG_ERROR, "password_key(): the pass phrase's digest failed");
        return lus::kSnmpFailed;
    }
    *length = made_length;
    return luc::kOk;
}

std::int32_t localise_keys(SLusV3Peer* peer, const char* auth_phrase, const char* priv_phrase) {
    CLusV3Cache::Engine& engine = peer->engine;
    engine.auth_key_length = 0;
    engine.priv_key_length = 0;
    if (peer->level < SNMP_SEC_LEVEL_AUTHNOPRIV) return luc::kOk;
    const oid* hash = auth_oid(peer->auth_protocol);
    if (hash == nullptr || (peer->level == SNMP_SEC_LEVEL_AUTHPRIV && priv_oid(peer->priv_protocol) == nullptr)) {
        return luc::kInvalidArg;
    }
    struct Key {
        const char* phrase;
        unsigned char* out;
        std::size_t* length;
    };
    const Key keys[] = {{auth_phrase, engine.auth_key, &engine.auth_key_length},
                        {peer->level == SNMP_SEC_LEVEL_AUTHPRIV ? priv_phrase : nullptr, engine.priv_key,
                         &engine.priv_key_length}};
    for (const Key& key : keys) {
        // An empty pass phrase leaves no key.
        if (key.phrase == nullptr || key.phrase[0] == '\0') continue;
        if (&key == &keys[1] && engine.auth_key_length > 0 && std::strcmp(key.phrase, auth_phrase) == 0) {
            // Same phrase, same hash, same engine: the same key, made once.
            std::memcpy(engine.priv_key, engine.auth_key, engine.auth_key_length);
            engine.priv_key_length = engine.auth_key_length;
            continue;
        }
        u_char ku[CLusV3Cache::kKeySize];
        std::size_t ku_length = sizeof ku;
        std::int32_t status =
            password_key(peer->auth_protocol, key.phrase, std::strlen(key.phrase), ku, &ku_length);
        size_t length = CLusV3Cache::kKeySize;
        if (status == luc::kOk) {
            const int made = generate_kul(hash, kProtocolOidLength, engine.engine_id, engine.engine_id_length, ku,
                                          ku_length, key.out, &length);
            if (made != SNMPERR_SUCCESS) {
                NLusV3Engine::log_error("generate_kul", made);
                status = NLusV3Map::error(made);
                if (status == luc::kOk) status = lus::kSnmpFailed;
            }
        }
        lus_wipe(ku, sizeof ku);
        if (status != luc::kOk) {
            lus_wipe(engine.auth_key, sizeof engine.auth_key);
            lus_wipe(engine.priv_key, sizeof engine.priv_key);
            engine.auth_key_length = 0;
            engine.priv_key_length = 0;
            return status;
        }
        *key.length = length;
    }
    return luc::kOk;
}

void free_user(void* user) {
    if (user != nullptr) usm_free_user(static_cast<struct usmUser*>(user));
}

void release(SLusV3Peer* peer) {
    if (peer->netsnmp_user == nullptr) return;
    // Its keys are wiped as it is freed; it is in no list.
    usm_free_user(peer->netsnmp_user);
    peer->netsnmp_user = nullptr;
}

}  // namespace NLusV3Message
