/*
 * Routes each request or broadcast to the community session or the SNMPv3 session, chosen by the
 * kind and version of its target. Every send method checks its arguments, asks select_session for
 * the session and forwards the call with its status. A session is created the first time a target
 * needs it and then serves all later calls until the dispatcher is released. The lock covers only
 * that creation, not the exchanges.
 */
#include "snmp/session/session_dispatcher.h"

#include <atomic>
#include <mutex>
#include <new>

#include "framework/log.h"
#include "framework/owned.h"
#include "framework/status.h"
#include "snmp/model/packet.h"
#include "snmp/session/handle_scope.h"
#include "snmp/model/target.h"
#include "snmp/session/request_session.h"
#include "snmp/session/v3_session.h"

namespace {

// Owns the two sessions but only borrows the cache and the socket holder. The holder must outlive
// the dispatcher, because a request session's channel gives its socket back when it is destroyed.
class CLusSessionDispatcher final : public SessionDispatcher {
public:
    CLusSessionDispatcher(CLusV3Cache* cache, CLusSocketHolder* sockets) : m_cache(cache), m_sockets(sockets) {}

    // Destroys both sessions through their slots, so no call may still be running on this
    // dispatcher.
    void release() override { delete this; }

    std::int32_t send_sync(ILusPdu* pdu, ILusSnmpTarget* target) override {
        if (pdu == nullptr || target == nullptr) return luc::kInvalidArg;
        ILusSession* session = nullptr;
        const std::int32_t status = select_session(target, &session);
        return status != luc::kOk ? status : session->send_sync(pdu, target);
    }

    std::int32_t send_sync(ILusSnmpPacket* packet) override {
        if (packet == nullptr) return luc::kInvalidArg;
        ILusSession* session = nullptr;
        // A packet without a target is refused inside select_session; its PDU is left for the
        // session to check.
        const std::int32_t status = select_session(packet->get_target(), &session);
        return status != luc::kOk ? status : session->send_sync(packet);
    }

    std::int32_t send_broad_cast_sync(ILusSnmpPacket* packet, ILusSnmpPacketList** list) override {
        if (packet == nullptr) return luc::kInvalidArg;
        ILusSession* session = nullptr;
        const std::int32_t status = select_session(packet->get_target(), &session);
        return status != luc::kOk ? status : session->send_broad_cast_sync(packet, list);
    }

    std::int32_t send_broad_cast_sync(ILusPdu* pdu, ILusSnmpTarget* target, ILusSnmpPacketList** list) override {
        CLucTraceScope trace(luc_snmp_log().session(), "SessionDispatcher::send_broad_cast_sync");
        // Checked before the selection, so an invalid call does not create a session.
        if (pdu == nullptr || target == nullptr || list == nullptr) return luc::kInvalidArg;
        ILusSession* session = nullptr;
        const std::int32_t status = select_session(target, &session);
        return status != luc::kOk ? status : session->send_broad_cast_sync(pdu, target, list);
    }

private:
    // A session made on first need: owned here, published through `current`
    // for the reads that take no lock.
    struct Slot {
        luc::Owned<ILusSession> owner;
        // Does not own the session; it is set once, after owner, and not changed again.
        std::atomic<ILusSession*> current{nullptr};
    };

    ~CLusSessionDispatcher() override = default;

    // Finds the slot for the target and fills it if it is still empty. The session in *out stays
    // owned by the slot, so callers must not release it.
    std::int32_t select_session(ILusSnmpTarget* target, ILusSession** out) {
        if (target == nullptr) return luc::kInvalidArg;
        const std::int32_t version = target->get_version();
        const std::int32_t kind = target->get_kind();
        Slot* slot = nullptr;
        ILusSession* (*create)(std::int32_t*, CLusV3Cache*, CLusSocketHolder*) = nullptr;
        // Kind and version must agree: a KIND_V3 target with VERSION_2C matches neither branch and
        // gets kInvalidArg.
        if (kind == ILusSnmpTarget::KIND_COMMUNITY &&
            (version == ILusSnmpTarget::VERSION_1 || version == ILusSnmpTarget::VERSION_2C)) {
            slot = &m_community;
            // Adapts the factory to the common signature; the community session has no use for the
            // cache.
            create = [](std::int32_t* status, CLusV3Cache*, CLusSocketHolder* sockets) {
                return lus_create_request_session(status, sockets);
            };
        } else if (kind == ILusSnmpTarget::KIND_V3 && version == ILusSnmpTarget::VERSION_3) {
            slot = &m_v3;
            create = &lus_create_v3_request_session;
        } else {
            return luc::kInvalidArg;
        }
        // The acquire pairs with the release store below, so a thread that sees the pointer also
        // sees the fully built session.
        ILusSession* session = slot->current.load(std::memory_order_acquire);
        if (session == nullptr) {
            std::lock_guard<std::mutex> guard(m_lock);
            // Another thread may have filled the slot while this one waited. Without the second
            // look, reset would destroy a session already in use. Relaxed order is enough because
            // the mutex orders the two threads.
            session = slot->current.load(std::memory_order_relaxed);
            if (session == nullptr) {
                slot->owner.reset(create(nullptr, m_cache, m_sockets));
                session = slot->owner.get();
                // The factory gets no status pointer, so any failure is reported as kNoMemory. The
                // slot stays empty and the next call tries again.
                if (session == nullptr) return luc::kNoMemory;
                slot->current.store(session, std::memory_order_release);
            }
        }
        *out = session;
        return luc::kOk;
    }

    Slot m_community;
    Slot m_v3;
    // Shared by both slots, so first uses of the two sessions wait for each other.
    std::mutex m_lock;
    CLusV3Cache* m_cache;          // the open device's, or null
    CLusSocketHolder* m_sockets;  // the handle's, or null
};

}  // namespace

// Explicit arguments win, and each missing one is looked up on its own, so a given cache can go
// with the scope's sockets. If sockets is still null afterwards, the request session uses a holder
// of its own.
SessionDispatcher* create_session_dispatcher(std::int32_t* status, CLusV3Cache* cache, CLusSocketHolder* sockets) {
    // An option object's requests inside a handle's call get the handle's.
    if (cache == nullptr) cache = lus_scope_v3_cache();
    if (sockets == nullptr) sockets = lus_scope_sockets();
    SessionDispatcher* dispatcher = new (std::nothrow) CLusSessionDispatcher(cache, sockets);
    luc::set_status(status, dispatcher != nullptr ? luc::kOk : luc::kNoMemory);
    return dispatcher;
}
