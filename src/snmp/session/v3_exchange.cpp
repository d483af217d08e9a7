/*
 * Carries out SNMPv3 exchanges with one target. prepare() builds the request and describes the
 * peer, discover() or use_targets_engine() supplies the engine ID, make_keys() derives the keys
 * for it, and request() sends and waits for the answer. They share run(), a loop that sends,
 * retries and filters datagrams, while a judge passed by the caller decides what each parsed reply
 * means. Parsing writes what it learns into m_peer, so the probes clear the engine data first.
 * collect_engines() runs the same loop as a broadcast and gathers answers until the time runs out.
 */
#include "snmp/session/v3_exchange.h"

#include <atomic>
#include <cstring>

#include "framework/log.h"
#include "framework/status.h"
#include "snmp/ber/ber_status.h"
#include "snmp/ber/raw_packet.h"
#include "snmp/model/packet.h"
#include "snmp/session/request_id.h"
#include "snmp/session/session_util.h"
#include "snmp/session/v3_error_map.h"
#include "snmp/session/v3_request.h"
#include "snmp/session/v3_response_reader.h"
#include "snmp/session/v3_netsnmp.h"

using lus_session::text_of;

namespace {

// Counts the waits that request() ended early because the held engine data was out of date.
// Relaxed order is enough, since no other data is published through the counter.
std::atomic<std::uint64_t> g_stale_waits{0};

constexpr std::uint16_t kDefaultUdpPort = 161;
constexpr std::uint16_t kDefaultIpxSocket = 36879;

// Frees a Net-SNMP PDU at the end of a scope unless taken.
struct PduGuard {
    netsnmp_pdu* pdu;
    ~PduGuard() {
        if (pdu != nullptr) snmp_free_pdu(pdu);
    }
    netsnmp_pdu* take() {
        netsnmp_pdu* taken = pdu;
        pdu = nullptr;
        return taken;
    }
};

// Reports and refusals which say that the peer speaks for another engine or
// clock than the one held: the agent restarted with a new engine ID, was
// replaced, or its boots or time went back.
bool says_other_engine(int snmp_error) {
    switch (snmp_error) {
        case SNMPERR_UNKNOWN_ENG_ID:
        case SNMPERR_USM_UNKNOWNENGINEID:
        case SNMPERR_USM_UNKNOWNSECURITYNAME:
        case SNMPERR_AUTHENTICATION_FAILURE:
        case SNMPERR_USM_AUTHENTICATIONFAILURE:
        case SNMPERR_NOT_IN_TIME_WINDOW:
        case SNMPERR_USM_NOTINTIMEWINDOW:
            return true;
        default:
            return false;
    }
}

bool same_bytes(const void* a, std::size_t a_length, const void* b, std::size_t b_length) {
    // Two empty values match whatever their pointers are; memcmp() runs only on equal, non-zero
    // lengths with both pointers set.
    return a_length == b_length && (a_length == 0 || (a != nullptr && b != nullptr && std::memcmp(a, b, a_length) == 0));
}

// A new message id: the request-id counter's, kept within 0 .. 2^31 - 1.
std::int32_t next_message_id() { return static_cast<std::int32_t>(next_request_id() & 0x7fffffffu); }

// Appends the engine that answered from `source` unless it is there already.
// Any failure just drops this answer.
void collect_engine(ILusSnmpPacketList* collector, const ILucNetworkAddress* source, const SLusV3Peer& found) {
    const char* text = source != nullptr ? source->get_address_text() : nullptr;
    if (text == nullptr) return;
    const std::size_t length = std::strlen(text);
    ILusListIterator* it = collector->begin();
    if (it == nullptr) return;
    bool skip = false;
    // Only the address text is compared, not the engine ID, so an agent that answers several
    // probes from one address gets one entry.
    for (ILusSnmpPacket* packet = collector->get(it); packet != nullptr; collector->advance(it), packet = collector->get(it)) {
        const ILusSnmpTarget* engine = packet->get_target();
        const ILucNetworkAddress* address = engine != nullptr ? engine->get_address() : nullptr;
        const char* known = address != nullptr ? address->get_address_text() : nullptr;
        // Known already, or an entry that cannot be compared with.
        if (known == nullptr || (std::strlen(known) == length && std::memcmp(known, text, length) == 0)) {
            skip = true;
            break;
        }
    }
    // Released on both outcomes of the search and before push_back() changes the list.
    collector->release_iterator(it);
    if (skip) return;
    // The engine is asked again at the port it answered from.
    ILucNetworkAddress* copy = nullptr;
    if (source->clone(&copy) != luc::kOk) return;
    luc::Owned<ILucNetworkAddress> address(copy);
    luc::Owned<ILusV3Target> v3(lus_create_v3_target());
    // The packet is made only when the target exists, so the single null test below covers both
    // allocations.
    luc::Owned<ILusSnmpPacket> packet(v3 != nullptr ? lus_create_packet() : nullptr);
    if (packet == nullptr || v3->as_target()->set_address(address.get()) != luc::kOk ||
        v3->set_engine_id(found.engine.engine_id, found.engine.engine_id_length) != luc::kOk) {
        return;
    }
    packet->set_target(v3.release()->as_target());
    // The list takes the packet over only on success; otherwise the owning pointer frees it on
    // return.
    if (collector->push_back(packet.get()) == luc::kOk) packet.release();
}

}  // namespace

namespace NLusV3Engine {

std::uint64_t stale_waits() { return g_stale_waits.load(std::memory_order_relaxed); }

}  // namespace NLusV3Engine

CLusV3Exchange::~CLusV3Exchange() {
    if (m_request != nullptr) snmp_free_pdu(m_request);
    NLusV3Message::release(&m_peer);
    // The engine block holds the localised keys, so it is overwritten before its memory is given
    // back.
    lus_wipe(&m_peer.engine, sizeof m_peer.engine);
}

// A failing return can leave the members half filled, so the other steps may follow only after
// kOk. A repeated call replaces the earlier request and destination.
std::int32_t CLusV3Exchange::prepare(ILusSnmpTarget* target, ILusPdu* pdu) {
    if (target == nullptr || pdu == nullptr) return luc::kInvalidArg;
    if (target->get_kind() != ILusSnmpTarget::KIND_V3) return luc::kNotSupported;
    ILusV3Target* v3 = target->as_v3();
    if (v3 == nullptr) return luc::kNotSupported;
    // Kept as a plain pointer that the destructor does not free, so the target must outlive the
    // exchange.
    m_target = target;

    // The PDU first: a request that cannot be built sends nothing.
    SnmpV3Request built(false);
    std::int32_t status = built.build(pdu);
    if (status != luc::kOk) return status;
    if (m_request != nullptr) snmp_free_pdu(m_request);
    m_request = built.take_pdu();

    if (target->get_version() != ILusSnmpTarget::VERSION_3) return luc::kInvalidArg;
    // From here on the level is Net-SNMP's number: target level 2 becomes 3, authentication with
    // privacy.
    const std::int32_t level = NLusV3Map::net_level_of(v3->get_security_level());
    if (level < 0) return luc::kInvalidArg;
    m_peer.level = level;
    m_peer.auth_protocol = v3->get_auth_protocol();
    m_peer.priv_protocol = v3->get_priv_protocol();
    const bool known_auth = m_peer.auth_protocol == 1 || m_peer.auth_protocol == 2;
    const bool known_priv = m_peer.priv_protocol == 1 || m_peer.priv_protocol == 2;
    // Protocol numbers matter only at the levels that use them: without authentication any value
    // passes, with authentication alone the privacy number is ignored, and with privacy both must
    // be 1 or 2.
    if ((level >= SNMP_SEC_LEVEL_AUTHNOPRIV && !known_auth) || (level == SNMP_SEC_LEVEL_AUTHPRIV && !known_priv)) {
        return luc::kInvalidArg;
    }
    const char* name = v3->get_security_name();
    m_peer.user = name != nullptr ? name : "";
    const char* context = v3->get_context_name();
    m_peer.context = context != nullptr ? context : "";

    // The destination: the address's port, else the target's, else the
    // transport's agent port.
    const ILucNetworkAddress* address = target->get_address();
    if (address == nullptr || address->get_address_text() == nullptr) return luc::kInvalidArg;
    const ILucNetworkAddress::EProtocol protocol = address->get_protocol();
    if (protocol != ILucNetworkAddress::PROTOCOL_UDP && protocol != ILucNetworkAddress::PROTOCOL_UDP6 &&
        protocol != ILucNetworkAddress::PROTOCOL_IPX) {
        return luc::kInvalidArg;
    }
    std::uint16_t port = address->get_port() != 0 ? address->get_port() : target->get_port();
    // Address port 0 with target port 1161 gives 1161; with both 0 the result is 161 for UDP and
    // 36879 for IPX.
    if (port == 0) port = protocol == ILucNetworkAddress::PROTOCOL_IPX ? kDefaultIpxSocket : kDefaultUdpPort;
    ILucNetworkAddress* destination = nullptr;
    // A copy, because set_port() below must not change the target's own address.
    status = address->clone(&destination);
    m_destination.reset(destination);
    // The address has passed the checks above by now, so kInvalidArg from clone() is reported as
    // kNoMemory; other failures pass unchanged.
    if (status != luc::kOk) return status == luc::kInvalidArg ? std::int32_t{luc::kNoMemory} : status;
    return m_destination->set_port(port);
}

// Uses the engine ID the target already carries instead of sending a probe. False means that there
// is none, or that it is empty or longer than 32 bytes; the peer's engine data is then left as it
// was.
bool CLusV3Exchange::use_targets_engine() {
    const ILusBuffer* id = m_target->as_v3()->get_engine_id();
    CLusV3Cache::Engine& engine = m_peer.engine;
    if (id == nullptr || id->length() == 0 || id->length() > sizeof engine.engine_id) return false;
    // Clears the keys, boots and time too, since they belong to the engine held before.
    lus_wipe(&engine, sizeof engine);
    std::memcpy(engine.engine_id, id->bytes(), id->length());
    engine.engine_id_length = id->length();
    // An ID alone says nothing about the engine's clock, so boots and time stay zero and count as
    // unconfirmed.
    m_peer.clock_authenticated = false;
    return true;
}

// Needs the engine ID in m_peer, because localised keys depend on it. After each change of engine
// the keys must be made again.
std::int32_t CLusV3Exchange::make_keys() {
    ILusV3Target* v3 = m_target->as_v3();
    return NLusV3Message::localise_keys(&m_peer, v3->get_auth_pass_phrase(), v3->get_priv_pass_phrase());
}

std::int32_t CLusV3Exchange::send_message(netsnmp_pdu* message, std::int32_t* msg_id, luc::Owned<ILusRawPacket>* raw) {
    *msg_id = next_message_id();
    ILusRawPacket* built = nullptr;
    const std::int32_t status = NLusV3Message::build(&m_peer, message, *msg_id, &built);
    // Handed over before the status is tested, so the message has an owner on each path and run()
    // can send the same bytes again.
    raw->reset(built);
    if (status != luc::kOk) return status;
    return m_channel->send_raw(built, m_destination.get());
}

// Sends `message` and listens, once per attempt. The judge receives the parse status, the PDU,
// which it then owns, the refusal code and the source. It returns Wait to go on listening, Resend
// to build and send anew, or Done to end the run with the result it has set. If no reply settles
// the matter, the result stays kSocketTimeout.
template <class Judge>
std::int32_t CLusV3Exchange::run(netsnmp_pdu* message, bool discovering, bool broadcast, Judge judge) {
    const std::int32_t timeout = m_target->get_timeout();
    const std::int32_t retries = m_target->get_retries();
    luc_log("snmp", LOG_INFO, "v3 exchange: timeout= %d, retries=%d, destination=%s", timeout, retries,
            text_of(m_destination.get()));
    // Negative retries make one attempt; a time-out of 0 or less waits for nothing.
    const std::int64_t attempts = retries < 0 ? 1 : static_cast<std::int64_t>(retries) + 1;
    std::int32_t result = luc::kSocketTimeout;
    std::int32_t msg_id = 0;
    luc::Owned<ILusRawPacket> raw;
    bool fresh = true;  // the message is to be (re)built
    for (std::int64_t attempt = 0; attempt < attempts;) {
        // A plain retry repeats the same bytes with the same message id, so a late answer to an
        // earlier attempt is still accepted.
        const std::int32_t sent = fresh ? send_message(message, &msg_id, &raw)
                                        : m_channel->send_raw(raw.get(), m_destination.get());
        fresh = false;
        if (sent != luc::kOk) {
            // A socket that failed to send is not used again.
            if (sent == luc::kSocketSendFailed) m_channel->close_channel();
            return sent;
        }
        // The message has been sent once by now; the call returns kSocketTimeout without
        // listening, even when retries are left.
        if (timeout <= 0) break;
        Step step = Step::Wait;
        // The callback returns false to drop a datagram and go on listening, true to end the wait.
        const std::int32_t received = m_channel->receive_for(
            timeout, [&](ILusRawPacket* reply, luc::Owned<ILucNetworkAddress>& source) {
                // Answers to a broadcast come from addresses other than the destination, so the
                // sender is checked for unicast only.
                if (!broadcast &&
                    !lus_session::from_peer(m_channel->socket()->last_sender_is(m_destination.get()),
                                            m_destination.get(), source.get())) {
                    luc_log("snmp", LOG_DEBUG, "v3 exchange: datagram from another peer %s:%u dropped.",
                            text_of(source.get()), static_cast<unsigned>(source->get_port()));
                    return false;
                }
                std::int32_t id = -1;
                // Tested before the parse, so a leftover reply to an earlier message cannot change
                // m_peer.
                if (!NLusV3Message::message_id(reply, &id) || id != msg_id) {
                    luc_log("snmp", LOG_DEBUG, "v3 exchange: message id not match. sent %d, received %d.",
                            static_cast<int>(msg_id), static_cast<int>(id));
                    return false;
                }
                netsnmp_pdu* parsed = nullptr;
                int refused = 0;
                const std::int32_t status = NLusV3Message::parse(&m_peer, reply, discovering, &parsed, &refused);
                // Running out of memory ends the run at once; other outcomes, refusals included,
                // go to the judge.
                if (status == luc::kNoMemory) {
                    result = status;
                    step = Step::Done;
                } else {
                    step = judge(status, parsed, refused, source.get(), &result);
                }
                return step != Step::Wait;
            });
        if (step == Step::Done) return result;
        if (step == Step::Resend) {
            // Sent again at once with the clock just learned; not a retry.
            fresh = true;
            // `attempt` does not advance here, so a judge must limit its own resends or the loop
            // need not end.
            continue;
        }
        // A time-out leaves the socket usable for the next attempt. After another receive error it
        // is closed and the remaining retries are given up.
        if (received != luc::kOk && received != luc::kSocketTimeout) {
            luc_log("snmp", LOG_ERROR, "v3 exchange: error=%d.", received);
            m_channel->close_channel();
            return received;
        }
        if (!broadcast) luc_log("snmp", LOG_ERROR, "v3 exchange: receive timeout.");
        ++attempt;
    }
    return result;
}

std::int32_t CLusV3Exchange::build_probe(SnmpV3Request* probe) {
    std::int32_t status = luc::kOk;
    luc::Owned<ILusPdu> empty(lus_create_pdu(&status));
    if (empty == nullptr) return status;
    empty->set_request_id(static_cast<std::int32_t>(next_request_id()));
    // The built message belongs to `probe`, so `empty` can be freed on return.
    return probe->build(empty.get());
}

// Learns the engine ID from the peer's answer to a probe. Once the probe is built, the old engine
// data and keys are gone even if no answer comes, so make_keys() has to follow a success.
std::int32_t CLusV3Exchange::discover() {
    SnmpV3Request probe(true);
    std::int32_t status = build_probe(&probe);
    if (status != luc::kOk) return status;
    lus_wipe(&m_peer.engine, sizeof m_peer.engine);
    m_peer.clock_authenticated = false;
    status = run(probe.pdu(), true, false,
                 [&](std::int32_t parsed, netsnmp_pdu* message, int, const ILucNetworkAddress*, std::int32_t* result) {
                     PduGuard guard{message};
                     // A reply that was refused or brought no engine ID is passed over, and a
                     // later one can still succeed.
                     if (parsed != luc::kOk || m_peer.engine.engine_id_length == 0) return Step::Wait;
                     *result = luc::kOk;
                     return Step::Done;
                 });
    // Only a time-out has a Net-SNMP number to log; other failures are logged with 0.
    if (status != luc::kOk) NLusV3Engine::log_error("snmp_open", status == luc::kSocketTimeout ? SNMPERR_TIMEOUT : 0);
    return status;
}

// Every field must agree: the right request id with another user, context or security level is no
// answer. A null context name matches an empty one, because same_bytes() looks at the lengths
// first.
bool CLusV3Exchange::answers(const netsnmp_pdu* reply, const netsnmp_pdu* request) const {
    // As Net-SNMP checks a response against its request.
    return reply->reqid == request->reqid && reply->securityModel == request->securityModel &&
           reply->securityLevel == request->securityLevel &&
           same_bytes(reply->contextEngineID, reply->contextEngineIDLen, request->contextEngineID,
                      request->contextEngineIDLen) &&
           same_bytes(reply->contextName, reply->contextNameLen, request->contextName, request->contextNameLen) &&
           same_bytes(reply->securityEngineID, reply->securityEngineIDLen, request->securityEngineID,
                      request->securityEngineIDLen) &&
           same_bytes(reply->securityName, reply->securityNameLen, request->securityName, request->securityNameLen);
}

// Sends the prepared request and reads the answer into `pdu`. With a non-null `stale`, a sign that
// the held engine data is out of date ends the wait with kSnmpSecurity and sets the flag, so the
// caller can learn the engine again without sitting out the time-out. With null, refused datagrams
// are skipped and such reports become ordinary errors.
std::int32_t CLusV3Exchange::request(ILusPdu* pdu, bool* stale) {
    if (stale != nullptr) *stale = false;
    bool resent = false;
    int failed = 0;
    const std::int32_t status = run(
        m_request, false, false,
        [&](std::int32_t parsed, netsnmp_pdu* message, int refused, const ILucNetworkAddress* source,
            std::int32_t* result) {
            PduGuard guard{message};
            if (parsed != luc::kOk) {
                if (stale != nullptr && says_other_engine(refused)) {
                    *stale = true;
                    *result = lus::kSnmpSecurity;
                    g_stale_waits.fetch_add(1, std::memory_order_relaxed);
                    return Step::Done;
                }
                luc_log("snmp", LOG_DEBUG, "v3 exchange: datagram refused (%d).", refused);
                // A refused datagram does not end the wait, since the real answer may still
                // arrive.
                return Step::Wait;
            }
            if (message->command == SNMP_MSG_REPORT) {
                // Reports are handled before answers() is asked, because their security fields
                // need not match the request's.
                const int report = snmpv3_get_report_type(message);
                // Net-SNMP's way: the clock the report set is tried once.
                if (report == SNMPERR_NOT_IN_TIME_WINDOW && !resent) {
                    // Allows one resend per call. A second report of this kind falls through to
                    // the stale branch, or to the mapped error when `stale` is null; without the
                    // flag, two clocks that never agree would resend without end.
                    resent = true;
                    return Step::Resend;
                }
                if (stale != nullptr && says_other_engine(report)) {
                    *stale = true;
                    *result = lus::kSnmpSecurity;
                    g_stale_waits.fetch_add(1, std::memory_order_relaxed);
                    return Step::Done;
                }
                // Kept for the log line after run(), because the result holds only the library's
                // status.
                failed = report;
                *result = NLusV3Map::error(report);
                return Step::Done;
            }
            if (message->command != SNMP_MSG_RESPONSE || !answers(message, m_request)) {
                luc_log("snmp", LOG_DEBUG, "v3 exchange: not a response to this request (pdu type 0x%x).",
                        static_cast<unsigned>(message->command));
                return Step::Wait;
            }
            SnmpV3ResponseReader reader;
            // The reader takes the PDU over, so the guard must let go of it or it would be freed
            // twice.
            reader.set_response(guard.take());
            reader.set_source(source);
            *result = reader.convert(pdu, m_target);
            return Step::Done;
        });
    // A stale end is not logged as an error, as the caller is told through the flag and can ask
    // again.
    if (status != luc::kOk && (stale == nullptr || !*stale)) {
        NLusV3Engine::log_error("snmp_synch_response", failed != 0 ? failed
                                                       : status == luc::kSocketTimeout ? SNMPERR_TIMEOUT
                                                                                       : 0);
    }
    return status;
}

// The judge never ends the wait, so the call lasts for all attempts: a time-out of 2000 with one
// retry listens for two periods of 2000. Engines found are added to `collector`, which may already
// hold entries.
std::int32_t CLusV3Exchange::collect_engines(ILusSnmpPacketList* collector) {
    SnmpV3Request probe(true);
    std::int32_t status = build_probe(&probe);
    if (status != luc::kOk) return status;
    const ILucNetworkAddress* address = m_target->get_address();
    status = m_channel->open_channel(address->get_protocol(), 0);
    // Asked for on IPv4 only, since IPv6 has no broadcast.
    if (status == luc::kOk && address->get_protocol() == ILucNetworkAddress::PROTOCOL_UDP &&
        m_channel->socket()->set_broadcast(true) != luc::kOk) {
        // Only logged: the probe is still tried, and a failed send ends run() with its own status.
        luc_log("snmp", LOG_ERROR, "get_engine_id_broad_cast(): broadcast refused.");
    }
    if (status == luc::kOk) {
        status = run(probe.pdu(), true, true,
                     [&](std::int32_t parsed, netsnmp_pdu* message, int, const ILucNetworkAddress* source,
                         std::int32_t*) {
                         PduGuard guard{message};
                         if (parsed == luc::kOk && m_peer.engine.engine_id_length > 0) {
                             collect_engine(collector, source, m_peer);
                         }
                         // Cleared after each reply, so the next one is judged by its own engine
                         // ID; a leftover ID would make a reply without one look like a found
                         // engine.
                         lus_wipe(&m_peer.engine, sizeof m_peer.engine);
                         return Step::Wait;
                     });
    }
    // Broadcast stays off the sockets the unicast exchanges reuse.
    m_channel->close_channel();
    // The normal end of discovery is the last time-out.
    return status == luc::kSocketTimeout ? luc::kOk : status;
}
