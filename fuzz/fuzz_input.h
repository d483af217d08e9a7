// Shared pieces of the codec fuzz targets.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "framework/stream_registry.h"
#include "snmp/ber/raw_packet.h"
#include "snmp/ber/trans_stream.h"

namespace zilfuzz {

// The fuzzer's bytes as a received datagram (malloc'd storage, owner kind 2).
inline ILusRawPacket* received(const std::uint8_t* data, std::size_t size) {
    ILusRawPacket* raw = lus_create_raw_packet();
    if (raw == nullptr) return nullptr;
    auto* block = static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
    if (block == nullptr) {
        raw->release();
        return nullptr;
    }
    if (size != 0) std::memcpy(block, data, size);
    raw->attach(block, size, ILusRawPacket::OWNER_MALLOC);
    return raw;
}

// The codec registered at load time; stops the run if it is missing.
inline CLusStreamRegistry* registry() {
    CLusStreamRegistry* registry = lus_get_stream_registry();
    if (registry->current_factory() != lus_get_trans_stream_factory()) std::abort();
    return registry;
}

}  // namespace zilfuzz
