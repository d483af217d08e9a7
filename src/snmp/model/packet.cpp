#include "snmp/model/packet.h"

#include <new>

#include "framework/status.h"

namespace {

class CLusSnmpPacket final : public ILusSnmpPacket {
public:
    ~CLusSnmpPacket() override {
        if (m_pdu != nullptr) m_pdu->release();
        if (m_target != nullptr) m_target->release();
    }

    void release() override { delete this; }

    ILusSnmpPacket* clone(std::int32_t* status) const override {
        auto* copy = new (std::nothrow) CLusSnmpPacket();
        if (copy == nullptr) {
            luc::set_status(status, luc::kNoMemory);
            return nullptr;
        }
        std::int32_t result = luc::kOk;
        if (m_target != nullptr) copy->m_target = m_target->clone(&result);
        if (result == luc::kOk && m_pdu != nullptr) copy->m_pdu = m_pdu->clone(&result);
        if (result != luc::kOk) {
            copy->release();
            luc::set_status(status, result);
            return nullptr;
        }
        luc::set_status(status, luc::kOk);
        return copy;
    }

    bool equals(const ILusSnmpPacket* other) const override {
        if (other == nullptr) return false;
        const ILusPdu* pdu = other->get_pdu();
        const ILusSnmpTarget* target = other->get_target();
        const bool pdus = m_pdu == nullptr ? pdu == nullptr : m_pdu->equals(pdu);
        const bool targets = m_target == nullptr ? target == nullptr : m_target->equals(target);
        return pdus && targets;
    }

    void set_target(ILusSnmpTarget* target) override {
        if (target == m_target) return;
        if (m_target != nullptr) m_target->release();
        m_target = target;
    }

    void set_pdu(ILusPdu* pdu) override {
        if (pdu == m_pdu) return;
        if (m_pdu != nullptr) m_pdu->release();
        m_pdu = pdu;
    }

    ILusSnmpTarget* take_target() override {
        ILusSnmpTarget* target = m_target;
        m_target = nullptr;
        return target;
    }

    ILusPdu* take_pdu() override {
        ILusPdu* pdu = m_pdu;
        m_pdu = nullptr;
        return pdu;
    }

    ILusSnmpTarget* get_target() const override { return m_target; }
    ILusPdu* get_pdu() const override { return m_pdu; }

private:
    ILusPdu* m_pdu = nullptr;
    ILusSnmpTarget* m_target = nullptr;
};

}  // namespace

ILusSnmpPacket* lus_create_packet(std::int32_t* status) {
    auto* packet = new (std::nothrow) CLusSnmpPacket();
    luc::set_status(status, packet != nullptr ? luc::kOk : luc::kNoMemory);
    return packet;
}
