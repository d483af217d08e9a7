// The codec factory and the message entry points live in one translation
// unit: whoever links encode, decode or peek also links the static
// registration below.
#include "snmp/ber/trans_stream.h"

#include "framework/owned.h"
#include "framework/status.h"
#include "snmp/ber/ber_decoder.h"
#include "snmp/ber/ber_encoder.h"
#include "snmp/model/packet.h"

namespace {

class CLusTransStreamFactory final : public ILusTransStreamFactory {
public:
    const char* get_name() override { return kTransStreamName; }
    ILusStreamEncoder* create_encoder(std::int32_t* status) override { return lus_create_ber_encoder(status); }
    ILusStreamDecoder* create_decoder(std::int32_t* status) override { return lus_create_ber_decoder(status); }
};

struct CLusTransStreamRegistration {
    CLusTransStreamFactory factory;
    CLusTransStreamRegistration() noexcept { lus_get_stream_registry()->register_factory(&factory); }
};

CLusTransStreamRegistration g_registration;

}  // namespace

ILusTransStreamFactory* lus_get_trans_stream_factory() noexcept { return &g_registration.factory; }

namespace {

// A packet around the caller's PDU and target for one call. What was lent goes
// back to the caller; anything else in the packet (what a decoder had to
// create) is released with it.
class CLentPacket {
public:
    CLentPacket(ILusPdu* pdu, ILusSnmpTarget* target, std::int32_t* status)
        : m_packet(lus_create_packet(status)), m_pdu(pdu), m_target(target) {
        if (m_packet == nullptr) return;
        m_packet->set_pdu(pdu);
        m_packet->set_target(target);
    }
    CLentPacket(const CLentPacket&) = delete;
    CLentPacket& operator=(const CLentPacket&) = delete;
    ~CLentPacket() {
        if (m_packet == nullptr) return;
        if (m_pdu != nullptr) m_packet->take_pdu();
        if (m_target != nullptr) m_packet->take_target();
    }

    ILusSnmpPacket* get() const { return m_packet.get(); }

private:
    luc::Owned<ILusSnmpPacket> m_packet;
    ILusPdu* m_pdu;
    ILusSnmpTarget* m_target;
};

}  // namespace

namespace NLusTransStream {

std::int32_t encode(CLusStreamRegistry* registry, ILusPdu* pdu, ILusSnmpTarget* target, ILusRawPacket* raw,
                    std::int32_t* count) noexcept {
    if (registry == nullptr) return luc::kNotInitialised;
    std::int32_t status = luc::kOk;
    CLentPacket packet(pdu, target, &status);
    if (packet.get() == nullptr) return status != luc::kOk ? status : luc::kNoMemory;
    return registry->encode_packet(packet.get(), raw, count);
}

std::int32_t decode(CLusStreamRegistry* registry, ILusRawPacket* raw, ILusPdu* pdu, ILusSnmpTarget* target,
                    std::int32_t kind) noexcept {
    if (registry == nullptr) return luc::kNotInitialised;
    std::int32_t status = luc::kOk;
    CLentPacket packet(pdu, target, &status);
    if (packet.get() == nullptr) return status != luc::kOk ? status : luc::kNoMemory;
    return registry->decode_packet(raw, packet.get(), kind);
}

std::int32_t peek(CLusStreamRegistry* registry, ILusRawPacket* raw, std::int32_t* error_status,
                  std::int32_t* request_id, std::int32_t kind) noexcept {
    if (registry == nullptr || registry->current_factory() == nullptr) return luc::kNotInitialised;
    if (raw == nullptr || error_status == nullptr || request_id == nullptr) return luc::kInvalidArg;
    std::int32_t status = luc::kOk;
    luc::Owned<ILusSnmpPacket> packet(lus_create_packet(&status));
    if (packet == nullptr) return status != luc::kOk ? status : luc::kNoMemory;
    ILusPdu* pdu = lus_create_pdu(&status);
    if (pdu == nullptr) return status != luc::kOk ? status : luc::kNoMemory;
    packet->set_pdu(pdu);
    // The decoder makes the target from `kind`.
    status = registry->decode_packet(raw, packet.get(), kind, true);
    if (status == luc::kOk) {
        *error_status = pdu->get_error_status();
        *request_id = pdu->get_request_id();
    }
    return status;
}

}  // namespace NLusTransStream
