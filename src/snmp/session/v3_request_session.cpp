// v3RequestSession: SNMPv3 requests with the User-based Security Model.
// Net-SNMP is the message engine only (v3_message.h): the library's PDU and
// target become a Net-SNMP PDU that it builds and secures, and the reply it
// parses and checks becomes the library's objects again. The datagrams go
// through the session's channel, on the handle's socket when it lends one.

#include <atomic>
#include <new>

#include "framework/log.h"
#include "framework/owned.h"
#include "framework/status.h"
#include "net/network_address.h"
#include "snmp/ber/ber_status.h"
#include "snmp/model/packet.h"
#include "snmp/model/packet_list.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"
#include "snmp/session/request_id.h"
#include "snmp/session/session_channel.h"
#include "snmp/session/session_util.h"
#include "snmp/session/v3_cache.h"
#include "snmp/session/v3_exchange.h"
#include "snmp/session/v3_message.h"
#include "snmp/session/v3_request.h"
#include "snmp/session/v3_session.h"

namespace {

// Both counters cover the whole process, shared by all sessions, so they are atomic. Relaxed order
// is enough because they are plain tallies and no other data is published through them.
std::atomic<std::uint64_t> g_requests_sent{0};
std::atomic<std::uint64_t> g_requests_discovering{0};

// The packet overloads unwrap their packet and call the PDU overloads, which check or pass on the
// arguments, run the work and then call end_operation() on the channel once. Both single and
// broadcast requests end up in send_sync_internal(), which builds a fresh exchange for each
// request. What lasts between requests is the channel and, when there is one, the cache.
class v3RequestSession final : public ILusSession {
public:
    // Both pointers are borrowed: the session stores them and does not free them.
    v3RequestSession(CLusV3Cache* cache, CLusSocketHolder* sockets) : m_cache(cache), m_channel(sockets) {}

    void release() override { delete this; }

    std::int32_t send_sync(ILusPdu* pdu, ILusSnmpTarget* target) override {
        CLucTraceScope trace(luc_snmp_log().session(), "v3RequestSession::send_sync(ILusSnmpPacket*)");
        // The work sits in send_sync_internal() so that each of its early returns still passes
        // through end_operation() below. A broadcast calls the internal method directly, which
        // keeps its many requests within one channel operation.
        const std::int32_t result = send_sync_internal(pdu, target);
        m_channel.end_operation();
        return result;
    }

    std::int32_t send_sync(ILusSnmpPacket* packet) override {
        CLucTraceScope trace(luc_snmp_log().session(), "v3RequestSession::send_sync(ILusSnmpPacket*)");
        if (packet == nullptr) return luc::kInvalidArg;
        // The lambda reaches the PDU overload, so end_operation() is run there and must not be
        // repeated here.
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
        CLucTraceScope trace(luc_snmp_log().session(),
                             "v3RequestSession::send_broad_cast_sync(ILusPdu*, ILusSnmpTarget*, ILusSnmpPacketList**)");
        // A null list coming from the packet overload is caught here too, before anything is sent.
        if (pdu == nullptr || target == nullptr || list == nullptr) return luc::kInvalidArg;
        const std::int32_t result = broadcast(pdu, target, list);
        m_channel.end_operation();
        return result;
    }

private:
    // Private, so that a session can be neither deleted from outside nor placed on the stack;
    // release() is the way to end it.
    ~v3RequestSession() override = default;

    std::int32_t send_sync_internal(ILusPdu* pdu, ILusSnmpTarget* target);
    // The request to an engine not (or no longer) known: found by a probe,
    // unless the target names it and `rediscover` is not set; keys made.
    std::int32_t request_anew(CLusV3Exchange* exchange, ILusPdu* pdu, bool rediscover);
    std::int32_t broadcast(ILusPdu* pdu, ILusSnmpTarget* target, ILusSnmpPacketList** list);
    std::int32_t ask_engine(ILusPdu* pdu, ILusSnmpTarget* target, ILusSnmpTarget* engine,
                            ILusSnmpPacketList* replies);

    CLusV3Cache* m_cache;  // the handle's, or null
    // Lent by address to every exchange this session makes, so an exchange must not outlive the
    // session.
    SessionChannel m_channel;
};

std::int32_t v3RequestSession::send_sync_internal(ILusPdu* pdu, ILusSnmpTarget* target) {
    CLucTraceScope trace(luc_snmp_log().session(), "v3RequestSession::send_sync_internal(ILusPdu*, ILusSnmpTarget*)");
    if (pdu == nullptr || target == nullptr) return luc::kInvalidArg;
    CLusV3Exchange exchange(&m_channel);
    // Overwrites whatever id the caller's PDU had. In a broadcast each engine's clone passes
    // through here and so gets an id of its own.
    pdu->set_request_id(static_cast<std::int32_t>(next_request_id()));
    std::int32_t result = exchange.prepare(target, pdu);
    if (result != luc::kOk) return result;
    result = m_channel.reuse_channel(target->get_address()->get_protocol(), 0);
    if (result != luc::kOk) return result;

    CLusV3Cache::Key key;
    // Without a cache, or when no key can be made for this target, the request still works: known
    // stays false, the engine is found anew and nothing is stored afterwards.
    const bool cached = m_cache != nullptr && NLusV3Engine::cache_key(target, &key);
    bool known = false;
    if (cached) {
        const ILusBuffer* id = target->as_v3()->get_engine_id();
        SLusV3Peer& peer = exchange.peer();
        // A target that names no engine, or an empty id, passes null and 0. On a hit the cached
        // engine is written straight into the exchange's peer, ready for request().
        known = m_cache->find(key, id != nullptr && id->length() > 0 ? id->bytes() : nullptr,
                              id != nullptr ? id->length() : 0, &peer.engine);
        // Kept only after an answer the user's keys authenticated.
        peer.clock_authenticated = known && peer.level >= 2;
        // The last request's Net-SNMP user, used again if it fits.
        peer.netsnmp_user = static_cast<struct usmUser*>(m_cache->take_spare());
    }
    if (known) {
        g_requests_sent.fetch_add(1, std::memory_order_relaxed);
        // Only the cached path asks for staleness. A stale answer leads to one more request, so
        // such a call adds 2 to the requests sent and 1 to those discovering.
        bool stale = false;
        result = exchange.request(pdu, &stale);
        if (stale) {
            // The agent restarted, was replaced or its clock went back: the
            // engine is found again as a new handle would find it.
            m_cache->drop(key);
            result = request_anew(&exchange, pdu, true);
        }
    } else {
        result = request_anew(&exchange, pdu, false);
    }
    // Stored after every success, also when the engine came from the cache, so the entry follows
    // what the exchange last learned. A failure that is not stale, such as a time-out, leaves an
    // existing entry in place.
    if (result == luc::kOk && cached) m_cache->store(key, exchange.peer().engine);
    if (cached) {
        // The key is cleared from the stack on success and failure alike.
        lus_wipe(&key, sizeof key);
        SLusV3Peer& peer = exchange.peer();
        m_cache->give_spare(peer.netsnmp_user, NLusV3Message::free_user);
        // The cache has the user now; clearing the pointer keeps the exchange from using or
        // freeing it as well.
        peer.netsnmp_user = nullptr;
    }
    return result;
}

std::int32_t v3RequestSession::request_anew(CLusV3Exchange* exchange, ILusPdu* pdu, bool rediscover) {
    std::int32_t result = luc::kOk;
    // With rediscover set, use_targets_engine() is not even called, because the engine id the
    // target names may be the one that just proved stale.
    if (rediscover || !exchange->use_targets_engine()) result = exchange->discover();
    // Keys come after the engine is settled, since USM localizes a user's keys to one engine id.
    if (result == luc::kOk) result = exchange->make_keys();
    if (result != luc::kOk) return result;
    // Counted just before sending: a failed probe or key derivation adds nothing, while a request
    // that later times out does count.
    g_requests_sent.fetch_add(1, std::memory_order_relaxed);
    g_requests_discovering.fetch_add(1, std::memory_order_relaxed);
    // Passing null for stale means this attempt cannot ask for another rediscovery, which limits a
    // call to one retry.
    return exchange->request(pdu, nullptr);
}

// Works in two rounds: a probe collects the engines that answer, then each of them gets the real
// request on its own. With three engines found and one of them timing out, the caller receives kOk
// and a list of two packets. The caller's list pointer is written only on full success.
std::int32_t v3RequestSession::broadcast(ILusPdu* pdu, ILusSnmpTarget* target, ILusSnmpPacketList** list) {
    CLucTraceScope trace(luc_snmp_log().session(), "v3RequestSession::get_engine_id_broad_cast");
    std::int32_t status = luc::kOk;
    luc::Owned<ILusSnmpPacketList> collector(lus_create_packet_list(&status));
    if (collector == nullptr) return status;
    // The probe works on a copy, so the caller's PDU stays as it was for cloning again in
    // ask_engine().
    luc::Owned<ILusPdu> probe_pdu(pdu->clone(&status));
    if (probe_pdu == nullptr) return status;
    std::int32_t result = luc::kOk;
    {
        // The inner block ends the discovery exchange before ask_engine() starts exchanges of its
        // own on the same channel.
        CLusV3Exchange discovery(&m_channel);
        result = discovery.prepare(target, probe_pdu.get());
        if (result == luc::kOk) result = discovery.collect_engines(collector.get());
    }
    if (result != luc::kOk) return result;
    luc::Owned<ILusSnmpPacketList> replies(lus_create_packet_list(&status));
    if (replies == nullptr) return status;
    ILusListIterator* it = collector->begin(&status);
    if (it == nullptr) return status;
    // Stops at the end of the list or at the first error ask_engine() does not skip.
    for (ILusSnmpPacket* engine = collector->get(it); engine != nullptr && result == luc::kOk;
         collector->advance(it), engine = collector->get(it)) {
        result = ask_engine(pdu, target, engine->get_target(), replies.get());
    }
    // Released before the result is looked at, so an aborted loop gives its iterator back too.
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
    // Target and PDU are cloned for each engine because the exchange writes the reply into them;
    // the originals remain the template for the next engine.
    luc::Owned<ILusSnmpTarget> target_clone(target->clone(&status));
    if (target_clone == nullptr) return status;
    ILusV3Target* clone_v3 = target_clone->as_v3();
    if (clone_v3 == nullptr) return luc::kInvalidArg;
    luc::Owned<ILusPdu> pdu_clone(pdu->clone(&status));
    if (pdu_clone == nullptr) return status;
    const ILusBuffer* engine_id = engine_v3->get_engine_id();
    // The clone is aimed at the address the engine answered from, so the request goes to that
    // engine alone and not to the broadcast address.
    status = target_clone->set_address(engine->get_address());
    if (status == luc::kOk) {
        // Naming the engine id lets request_anew() go without a second probe when the cache does
        // not know the engine.
        status = clone_v3->set_engine_id(engine_id->length() > 0 ? engine_id->data() : nullptr, engine_id->length());
    }
    if (status == luc::kOk) status = send_sync_internal(pdu_clone.get(), target_clone.get());
    if (status == luc::kOk) {
        luc::Owned<ILusSnmpPacket> packet(lus_create_packet(&status));
        if (packet != nullptr) {
            // The packet takes over both clones, so from here on freeing the packet frees them.
            packet->set_pdu(pdu_clone.release());
            packet->set_target(target_clone.release());
            status = replies->push_back(packet.get());
            // The list owns the packet only once push_back() has succeeded; on failure the packet
            // is still ours and is freed on return.
            if (status == luc::kOk) packet.release();
            return status;
        }
    }
    if (status == lus::kDecodeFormat || status == lus::kSnmpSecurity || status == luc::kSocketReceiveFailed ||
        status == luc::kSocketTimeout) {
        return luc::kOk;
    }
    // Other errors end the whole broadcast, including a reply packet that could not be allocated
    // above.
    return status;
}

}  // namespace

// The two counters are read separately, so a pair of calls made while requests are running is not
// a single snapshot.
std::uint64_t lus_v3_requests_sent() { return g_requests_sent.load(std::memory_order_relaxed); }
std::uint64_t lus_v3_requests_discovering() { return g_requests_discovering.load(std::memory_order_relaxed); }

ILusSession* lus_create_v3_request_session(std::int32_t* status, CLusV3Cache* cache, CLusSocketHolder* sockets) {
    // Plain new would throw; the nothrow form lets running out of memory be reported as null with
    // kNoMemory in status.
    ILusSession* session = new (std::nothrow) v3RequestSession(cache, sockets);
    luc::set_status(status, session != nullptr ? luc::kOk : luc::kNoMemory);
    return session;
}
