// The "TransStream" codec component: BER encoder and decoder of SNMPv1/v2c
// messages. Its factory registers itself in the stream codec registry when the
// library is loaded, so the registry's entry points work without set-up.
#pragma once

#include <cstdint>

#include "framework/stream_registry.h"

class ILusSnmpTarget;

inline constexpr char kTransStreamName[] = "TransStream";

// The component's static factory (registered at load time).
ILusTransStreamFactory* lus_get_trans_stream_factory() noexcept;

// A message as the sessions hold it, a PDU and a target, run through the
// current codec of `registry` (the sessions pass lus_get_stream_registry()).
// Each call lends the PDU and target to a packet for its own time: they stay
// owned by the caller, also on failure. Statuses: -8 no registry or no
// current codec, -2 null buffer, else the packet's creation or the coder's
// run.
namespace NLusTransStream {

// `count` (optional) receives the number of bindings written completely.
std::int32_t encode(CLusStreamRegistry* registry, ILusPdu* pdu, ILusSnmpTarget* target, ILusRawPacket* raw,
                    std::int32_t* count) noexcept;
// `kind`: target kind to create when `target` is null (-1: none given).
std::int32_t decode(CLusStreamRegistry* registry, ILusRawPacket* raw, ILusPdu* pdu, ILusSnmpTarget* target,
                    std::int32_t kind = -1) noexcept;
// Decodes up to the PDU header; writes the error status and request id
// (-2 when an out pointer is null).
std::int32_t peek(CLusStreamRegistry* registry, ILusRawPacket* raw, std::int32_t* error_status,
                  std::int32_t* request_id, std::int32_t kind = -1) noexcept;

}  // namespace NLusTransStream
