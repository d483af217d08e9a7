// v3RequestSession: SNMPv3 requests with the User-based Security Model,
// carried out by Net-SNMP. The library's PDU and target are converted into a
// Net-SNMP session and PDU, and the response back into the same objects.

#include <atomic>
#include <memory>
#include <new>

#include "framework/log.h"
#include "framework/owned.h"
#include "framework/status.h"
#include "net/network_address.h"
#include "net/platform.h"
#include "net/socket_api.h"
#include "snmp/ber/ber_status.h"
#include "snmp/model/packet.h"
#include "snmp/model/packet_list.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"
#include "snmp/session/request_id.h"
#include "snmp/session/session_util.h"
#include "snmp/session/v3_cache.h"
#include "snmp/session/v3_engine.h"
#include "snmp/session/v3_error_map.h"
#include "snmp/session/v3_request.h"
#include "snmp/session/v3_response_reader.h"
#include "snmp/session/v3_session.h"
#include "snmp/session/v3_synch_response.h"
#include "transport/datagram_socket.h"
#include "snmp/session/v3_netsnmp.h"

namespace {

std::atomic<std::uint64_t> g_requests_sent{0};
std::atomic<std::uint64_t> g_requests_discovering{0};

// Status of a finished synchronous exchange -> library status.
std::int32_t exchange_status(int status, netsnmp_session* session) {
    if (status == STAT_SUCCESS) return luc::kOk;
    if (status == STAT_TIMEOUT) return luc::kSocketTimeout;
    return NLusV3Map::error(session != nullptr ? session->s_snmp_errno : SNMPERR_GENERR);
}

// Adds the sender of a probe answer to the collector unless it is there
// already. Any failure just drops this answer.
void collect_engine(ILusSnmpPacketList* collector, netsnmp_pdu* response) {
    char source[64];
    std::uint16_t port = 0;
    if (!NLusV3Engine::source_text(response, source, sizeof source, &port)) return;
    const std::size_t source_length = std::strlen(source);

    ILusListIterator* it = collector->begin();
    if (it == nullptr) return;
    bool skip = false;
    for (ILusSnmpPacket* packet = collector->get(it); packet != nullptr; collector->advance(it), packet = collector->get(it)) {
        const ILusSnmpTarget* engine = packet->get_target();
        const ILucNetworkAddress* address = engine != nullptr ? engine->get_address() : nullptr;
        const char* text = address != nullptr ? address->get_address_text() : nullptr;
        // Known already, or an entry that cannot be compared with.
        if (text == nullptr ||
            (std::strlen(text) == source_length && std::memcmp(text, source, source_length) == 0)) {
            skip = true;
            break;
        }
    }
    collector->release_iterator(it);
    if (skip) return;

    // The engine is asked again at the port it answered from.
    luc::Owned<ILucNetworkAddress> address(luc_create_network_address_from_text(source, port));
    luc::Owned<ILusV3Target> v3(address != nullptr ? lus_create_v3_target() : nullptr);
    luc::Owned<ILusSnmpPacket> packet(v3 != nullptr ? lus_create_packet() : nullptr);
    if (packet == nullptr || v3->as_target()->set_address(address.get()) != luc::kOk ||
        v3->set_engine_id(response->securityEngineID, response->securityEngineIDLen) != luc::kOk) {
        return;
    }
    packet->set_target(v3.release()->as_target());
    if (collector->push_back(packet.get()) == luc::kOk) packet.release();
}

// Receive callback of the discovery exchange: keeps the request outstanding
// (returns 2) so that every engine's answer is read and the probe re-sent on
// each retry until the last time-out.
int broadcast_callback(int operation, netsnmp_session* session, int request_id, netsnmp_pdu* response,
                       void* magic) {
    CLucTraceScope trace(luc_snmp_log().session(), "broadcast_callback");
    auto* state = static_cast<synch_state*>(magic);
    if (session == nullptr || state == nullptr) return 2;
    if (request_id != state->reqid && response != nullptr && response->command != SNMP_MSG_REPORT) return 2;
    auto* collector = static_cast<ILusSnmpPacketList*>(session->myvoid);
    switch (operation) {
        case NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE:
            if (response != nullptr && collector != nullptr) collect_engine(collector, response);
            break;
        case NETSNMP_CALLBACK_OP_TIMED_OUT:
            state->waiting = 0;
            if (collector == nullptr || collector->count() == 0) {
                state->status = STAT_TIMEOUT;
                session->s_snmp_errno = SNMPERR_TIMEOUT;
            }
            break;
        case NETSNMP_CALLBACK_OP_DISCONNECT:
            state->waiting = 0;
            state->pdu = nullptr;
            state->status = STAT_ERROR;
            session->s_snmp_errno = SNMPERR_ABORT;
            break;
        default:
            break;
    }
    return 2;
}

// Reports after which a cached engine is discovered again and the request
// sent once more: the agent no longer knows the engine ID (restarted with a
// new one), rejects the digest (keys made for another engine) or the time.
bool calls_for_rediscovery(int snmp_errno) {
    switch (snmp_errno) {
        case SNMPERR_UNKNOWN_ENG_ID:
        case SNMPERR_USM_UNKNOWNENGINEID:
        case SNMPERR_AUTHENTICATION_FAILURE:
        case SNMPERR_USM_AUTHENTICATIONFAILURE:
        case SNMPERR_NOT_IN_TIME_WINDOW:
        case SNMPERR_USM_NOTINTIMEWINDOW:
            return true;
        default:
            return false;
    }
}

// Datagrams the engine received, the ones it rejected included (message
// processing, USM and parse failures count separately from snmpInPkts).
u_int incoming_count() {
    u_int count = 0;
    for (int which = STAT_MPD_STATS_START; which <= STAT_USM_STATS_END; ++which) count += snmp_get_statistic(which);
    for (int which : {STAT_SNMPINPKTS, STAT_SNMPINBADVERSIONS, STAT_SNMPINASNPARSEERRS}) {
        count += snmp_get_statistic(which);
    }
    return count;
}

class v3RequestSession final : public ILusSession {
public:
    explicit v3RequestSession(CLusV3Cache* cache) : m_cache(cache) {}

    void release() override { delete this; }

    std::int32_t send_sync(ILusPdu* pdu, ILusSnmpTarget* target) override {
        CLucTraceScope trace(luc_snmp_log().session(), "v3RequestSession::send_sync(ILusSnmpPacket*)");
        // A failed set-up shows up as a failure of the later steps.
        CLusV3EngineScope engine;
        return send_sync_internal(pdu, target);
    }

    std::int32_t send_sync(ILusSnmpPacket* packet) override {
        CLucTraceScope trace(luc_snmp_log().session(), "v3RequestSession::send_sync(ILusSnmpPacket*)");
        if (packet == nullptr) return luc::kInvalidArg;
        return lus_session::on_packet(packet, [this](ILusPdu* pdu, ILusSnmpTarget* target) {
            return send_sync(pdu, target);
        });
    }

    std::int32_t send_broad_cast_sync(ILusSnmpPacket* packet, ILusSnmpPacketList** list) override {
        CLucTraceScope trace(luc_snmp_log().session(),
                             "v3RequestSession::send_broad_cast_sync(ILusSnmpPacket*, ILusSnmpPacketList**)");
        if (packet == nullptr) return luc::kInvalidArg;
        return lus_session::on_packet(packet, [this, list](ILusPdu* pdu, ILusSnmpTarget* target) {
            return send_broad_cast_sync(pdu, target, list);
        });
    }

    std::int32_t send_broad_cast_sync(ILusPdu* pdu, ILusSnmpTarget* target, ILusSnmpPacketList** list) override {
        CLusV3EngineScope engine;
        CLucTraceScope trace(luc_snmp_log().session(),
                             "v3RequestSession::send_broad_cast_sync(ILusPdu*, ILusSnmpTarget*, ILusSnmpPacketList**)");
        if (pdu == nullptr || target == nullptr || list == nullptr) return luc::kInvalidArg;
        return broadcast(pdu, target, list);
    }

private:
    ~v3RequestSession() override = default;

    std::int32_t send_sync_internal(ILusPdu* pdu, ILusSnmpTarget* target);
    // One request. `cached`: the engine as the cache knows it; *retry is then
    // set instead of logging when the agent's report calls for discovery.
    // `rediscover`: an engine ID on the target is probed again. `learned`
    // (optional) gets what Net-SNMP learned, *have whether it did.
    std::int32_t exchange(ILusPdu* pdu, ILusSnmpTarget* target, const CLusV3Cache::Engine* cached, bool rediscover,
                          bool* retry, CLusV3Cache::Engine* learned, bool* have);
    std::int32_t get_engine_id_broad_cast(ILusSnmpTarget* target, ILusSnmpPacketList* collector);
    std::int32_t broadcast(ILusPdu* pdu, ILusSnmpTarget* target, ILusSnmpPacketList** list);
    std::int32_t ask_engine(ILusPdu* pdu, ILusSnmpTarget* target, ILusSnmpTarget* engine,
                            ILusSnmpPacketList* replies);

    CLusV3Cache* m_cache;  // the handle's, or null
};

std::int32_t v3RequestSession::send_sync_internal(ILusPdu* pdu, ILusSnmpTarget* target) {
    CLucTraceScope trace(luc_snmp_log().session(), "v3RequestSession::send_sync_internal(ILusPdu*, ILusSnmpTarget*)");
    if (pdu == nullptr || target == nullptr) return luc::kInvalidArg;
    CLusV3Cache::Key key;
    if (m_cache == nullptr || !NLusV3Engine::cache_key(target, &key)) {
        return exchange(pdu, target, nullptr, false, nullptr, nullptr, nullptr);
    }
    CLusV3Cache::Engine engine;
    CLusV3Cache::Engine learned;
    bool have = false;
    const ILusBuffer* id = target->as_v3()->get_engine_id();
    const bool known = m_cache->find(key, id != nullptr && id->length() > 0 ? id->bytes() : nullptr,
                                     id != nullptr ? id->length() : 0, &engine);
    std::int32_t result = luc::kOk;
    bool retry = false;
    if (known) {
        result = exchange(pdu, target, &engine, false, &retry, &learned, &have);
        lus_wipe(&engine, sizeof engine);
        if (retry) {
            // What the engine state held for the stale engine goes with it.
            m_cache->drop(key);
            NLusV3Engine::forget();
            have = false;
            result = exchange(pdu, target, nullptr, true, nullptr, &learned, &have);
        }
    } else {
        result = exchange(pdu, target, nullptr, false, nullptr, &learned, &have);
    }
    if (result == luc::kOk && have) m_cache->store(key, learned);
    lus_wipe(&learned, sizeof learned);
    lus_wipe(&key, sizeof key);
    return result;
}

std::int32_t v3RequestSession::exchange(ILusPdu* pdu, ILusSnmpTarget* target, const CLusV3Cache::Engine* cached,
                                        bool rediscover, bool* retry, CLusV3Cache::Engine* learned, bool* have) {
    // The request outlives the reader: the response is freed before the session closes.
    std::unique_ptr<SnmpV3Request> request(new (std::nothrow) SnmpV3Request(false));
    std::unique_ptr<SnmpV3ResponseReader> reader(new (std::nothrow) SnmpV3ResponseReader());
    if (reader == nullptr || request == nullptr) return luc::kNoMemory;
    pdu->set_request_id(static_cast<std::int32_t>(next_request_id()));

    std::int32_t result = (cached != nullptr || rediscover) ? request->open_known(target, pdu, cached, rediscover)
                                                            : request->open(target, pdu);
    if (result == luc::kOk) {
        g_requests_sent.fetch_add(1, std::memory_order_relaxed);
        if (cached == nullptr) g_requests_discovering.fetch_add(1, std::memory_order_relaxed);
        netsnmp_pdu* response = nullptr;
        // Net-SNMP drops a report naming an engine it has no user for (the
        // agent restarted with a new engine ID): with a cached engine the
        // wait ends at the first such answer from the peer. Any other answer
        // that came but was not taken still tells that case from a silent
        // agent at the time-out. The counts are the engine's, and the engine
        // lock is held.
        const u_int received = incoming_count();
        bool stale = false;
        const int status =
            NLusV3Engine::snmp_sess_synch_response_cb(request->handle(), request->take_pdu(), &response,
                                                      NLusV3Engine::request_callback, retry != nullptr ? &stale : nullptr);
        std::int32_t error = luc::kOk;
        if (status != STAT_SUCCESS) {
            const bool rejected =
                stale || (status == STAT_ERROR && calls_for_rediscovery(request->session()->s_snmp_errno)) ||
                (status == STAT_TIMEOUT && incoming_count() != received);
            if (retry != nullptr && rejected) {
                // Nothing is logged or written back: the request goes again.
                if (response != nullptr) snmp_free_pdu(response);
                *retry = true;
                return luc::kOk;
            }
            NLusV3Engine::log_error_line("snmp_synch_response", request->session());
            error = exchange_status(status, request->session());
        }
        reader->set_response(response);
        if (response != nullptr) {
            const std::int32_t converted = reader->convert(pdu, target);
            result = error != luc::kOk ? error : converted;
        } else {
            result = error != luc::kOk ? error : luc::kSocketReceiveFailed;
        }
        if (result == luc::kOk && learned != nullptr && have != nullptr) *have = request->learn(learned);
    }
    return result;
}

std::int32_t v3RequestSession::get_engine_id_broad_cast(ILusSnmpTarget* target, ILusSnmpPacketList* collector) {
    CLucTraceScope trace(luc_snmp_log().session(), "v3RequestSession::get_engine_id_broad_cast");
    if (target == nullptr || collector == nullptr) return luc::kInvalidArg;
    // The request outlives the reader: the response is freed before the session closes.
    std::unique_ptr<SnmpV3Request> request(new (std::nothrow) SnmpV3Request(true));
    std::unique_ptr<SnmpV3ResponseReader> reader(new (std::nothrow) SnmpV3ResponseReader());
    std::int32_t status = luc::kOk;
    luc::Owned<ILusPdu> probe((reader != nullptr && request != nullptr) ? lus_create_pdu(&status) : nullptr);
    if (probe == nullptr) return luc::kNoMemory;
    probe->set_request_id(static_cast<std::int32_t>(next_request_id()));

    std::int32_t result = request->open(target, probe.get(), true);
    if (result == luc::kOk) {
        netsnmp_session* session = request->session();
        session->flags |= SNMP_FLAGS_DONT_PROBE;
        session->myvoid = collector;
        netsnmp_transport* transport = snmp_sess_transport(request->handle());
        if (transport != nullptr && transport->sock >= 0 &&
            target->get_address()->get_protocol() == ILucNetworkAddress::PROTOCOL_UDP) {
            const int on = 1;
            if (NLucSocketAPI::p_setsockopt(static_cast<LucSocket>(transport->sock), SOL_SOCKET, SO_BROADCAST, &on,
                                            sizeof on) != 0) {
                luc_log("snmp", LOG_ERROR, "get_engine_id_broad_cast(): broadcast refused.");
            }
        }
        netsnmp_pdu* response = nullptr;
        const int exchanged = NLusV3Engine::snmp_sess_synch_response_cb(request->handle(), request->take_pdu(),
                                                                        &response, broadcast_callback);
        if (exchanged != STAT_SUCCESS) {
            NLusV3Engine::log_error_line("snmp_sess_synch_response_cb", session);
            result = exchange_status(exchanged, session);
        }
        reader->set_response(response);
        session->myvoid = nullptr;
        // The normal end of discovery is the last time-out.
        if (result == luc::kSocketTimeout) result = luc::kOk;
    }
    return result;
}

std::int32_t v3RequestSession::broadcast(ILusPdu* pdu, ILusSnmpTarget* target, ILusSnmpPacketList** list) {
    std::int32_t status = luc::kOk;
    luc::Owned<ILusSnmpPacketList> collector(lus_create_packet_list(&status));
    if (collector == nullptr) return status;
    std::int32_t result = get_engine_id_broad_cast(target, collector.get());
    if (result != luc::kOk) return result;
    luc::Owned<ILusSnmpPacketList> replies(lus_create_packet_list(&status));
    if (replies == nullptr) return status;
    ILusListIterator* it = collector->begin(&status);
    if (it == nullptr) return status;
    for (ILusSnmpPacket* engine = collector->get(it); engine != nullptr && result == luc::kOk;
         collector->advance(it), engine = collector->get(it)) {
        result = ask_engine(pdu, target, engine->get_target(), replies.get());
    }
    collector->release_iterator(it);
    if (result != luc::kOk) return result;
    *list = replies.release();
    return luc::kOk;
}

// Sends the request to one discovered engine; an engine that does not
// answer, fails security or answers undecodably is skipped (0).
std::int32_t v3RequestSession::ask_engine(ILusPdu* pdu, ILusSnmpTarget* target, ILusSnmpTarget* engine,
                                          ILusSnmpPacketList* replies) {
    ILusV3Target* engine_v3 = engine != nullptr ? engine->as_v3() : nullptr;
    if (engine_v3 == nullptr) return luc::kInvalidArg;
    std::int32_t status = luc::kOk;
    luc::Owned<ILusSnmpTarget> target_clone(target->clone(&status));
    if (target_clone == nullptr) return status;
    ILusV3Target* clone_v3 = target_clone->as_v3();
    if (clone_v3 == nullptr) return luc::kInvalidArg;
    luc::Owned<ILusPdu> pdu_clone(pdu->clone(&status));
    if (pdu_clone == nullptr) return status;
    const ILusBuffer* engine_id = engine_v3->get_engine_id();
    status = target_clone->set_address(engine->get_address());
    if (status == luc::kOk) {
        status = clone_v3->set_engine_id(engine_id->length() > 0 ? engine_id->data() : nullptr, engine_id->length());
    }
    if (status == luc::kOk) status = send_sync_internal(pdu_clone.get(), target_clone.get());
    if (status == luc::kOk) {
        luc::Owned<ILusSnmpPacket> packet(lus_create_packet(&status));
        if (packet != nullptr) {
            packet->set_pdu(pdu_clone.release());
            packet->set_target(target_clone.release());
            status = replies->push_back(packet.get());
            if (status == luc::kOk) packet.release();
            return status;
        }
    }
    if (status == lus::kDecodeFormat || status == lus::kSnmpSecurity || status == luc::kSocketReceiveFailed ||
        status == luc::kSocketTimeout) {
        return luc::kOk;
    }
    return status;
}

}  // namespace

std::uint64_t lus_v3_requests_sent() { return g_requests_sent.load(std::memory_order_relaxed); }
std::uint64_t lus_v3_requests_discovering() { return g_requests_discovering.load(std::memory_order_relaxed); }

ILusSession* lus_create_v3_request_session(std::int32_t* status, CLusV3Cache* cache) {
    ILusSession* session = new (std::nothrow) v3RequestSession(cache);
    luc::set_status(status, session != nullptr ? luc::kOk : luc::kNoMemory);
    return session;
}
