// What the BER encoder and decoder share: the tags both name, and which
// header form a PDU has.
#pragma once

#include <cstdint>

#include "framework/stream_registry.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"

namespace lus {

inline constexpr std::uint8_t kTagInteger = 0x02;
inline constexpr std::uint8_t kTagOctets = 0x04;
inline constexpr std::uint8_t kTagNull = 0x05;
inline constexpr std::uint8_t kTagOid = 0x06;
inline constexpr std::uint8_t kTagSequence = 0x30;
inline constexpr std::uint8_t kTagIpAddress = 0x40;
inline constexpr std::uint8_t kTagCounter32 = 0x41;
inline constexpr std::uint8_t kTagGauge32 = 0x42;
inline constexpr std::uint8_t kTagTimeTicks = 0x43;
inline constexpr std::uint8_t kTagOpaque = 0x44;
inline constexpr std::uint8_t kTagCounter64 = 0x46;
// The tag of a PDU is this plus its type.
inline constexpr std::uint8_t kTagPduBase = 0xA0;

// The request/response header, or a trap's header of the message version.
inline std::int32_t visit_header_of(ILusTransStream* stream, ILusPdu* pdu, std::int32_t type,
                                    std::int32_t version) {
    if (type != ILusPdu::PDU_TRAP) return stream->visit_pdu_header(pdu);
    if (version == ILusSnmpTarget::VERSION_1) return stream->visit_v1_trap_header(pdu);
    return stream->visit_v2_trap_header(pdu);
}

}  // namespace lus
