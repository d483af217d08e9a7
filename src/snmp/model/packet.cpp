/*
 * Holds one message as a target and a PDU, so that both can be copied, compared and released as a
 * unit. Setters move ownership in, and take_* moves it back out and leaves that slot null.
 * Whatever the packet still holds when it is released goes with it.
 */
#include "snmp/model/packet.h"

#include <utility>

#include "framework/status.h"
#include "snmp/model/object_cache.h"
#include "snmp/model/owning.h"

namespace {

// Encoding and decoding wrap every message in a packet: it comes from the
// recycled blocks.
class CLusSnmpPacket final : public ILusSnmpPacket, public CLusRecycled {
public:
    void release() override { delete this; }

    ILusSnmpPacket* clone(std::int32_t* status) const override {
        luc::Owned<CLusSnmpPacket> copy(lus::new_object<CLusSnmpPacket>(status));
        if (!copy) return nullptr;
        // The copy stays in its handle until both clones are done, so when the PDU clone fails,
        // the target already cloned is released too. An absent part counts as success and leaves
        // its slot null.
        std::int32_t result = lus::clone_into(m_target.get(), copy->m_target);
        if (result == luc::kOk) result = lus::clone_into(m_pdu.get(), copy->m_pdu);
        return lus::hand_out(std::move(copy), result, status);
    }

    bool equals(const ILusSnmpPacket* other) const override {
        if (other == nullptr) return false;
        const ILusPdu* pdu = other->get_pdu();
        const ILusSnmpTarget* target = other->get_target();
        // A null slot matches only another null slot; when only the other packet lacks the part,
        // its null goes to the member's own equals.
        const bool pdus = m_pdu == nullptr ? pdu == nullptr : m_pdu->equals(pdu);
        const bool targets = m_target == nullptr ? target == nullptr : m_target->equals(target);
        return pdus && targets;
    }

    void set_target(ILusSnmpTarget* target) override { lus::replace(m_target, target); }
    void set_pdu(ILusPdu* pdu) override { lus::replace(m_pdu, pdu); }
    ILusSnmpTarget* take_target() override { return m_target.release(); }
    ILusPdu* take_pdu() override { return m_pdu.release(); }
    ILusSnmpTarget* get_target() const override { return m_target.get(); }
    ILusPdu* get_pdu() const override { return m_pdu.get(); }

private:
    luc::Owned<ILusSnmpTarget> m_target;
    luc::Owned<ILusPdu> m_pdu;
};

}  // namespace

ILusSnmpPacket* lus_create_packet(std::int32_t* status) { return lus::new_object<CLusSnmpPacket>(status); }
