/*
 * Keeps the list of coder factories and turns an encode or decode call into one short-lived coder
 * made by the current factory. Registering a factory both stores it and makes it current, while
 * swapping moves just the current pointer and leaves the list alone. encode_packet and
 * decode_packet check for a factory first, then the pointers, set up the new coder and hand back
 * the status of its run.
 */
#include "framework/stream_registry.h"

#include <new>

#include "framework/owned.h"

CLusStreamRegistry::CLusStreamRegistry() noexcept = default;

CLusStreamRegistry::~CLusStreamRegistry() = default;

std::int32_t CLusStreamRegistry::register_factory(ILusTransStreamFactory* factory) noexcept {
    if (factory == nullptr) return luc::kInvalidArg;
    if (!m_factories.push_back(factory)) return luc::kNoMemory;
    m_current = factory;
    return luc::kOk;
}

ILusTransStreamFactory* CLusStreamRegistry::swap_current_factory(ILusTransStreamFactory* factory) noexcept {
    ILusTransStreamFactory* previous = m_current;
    m_current = factory;
    return previous;
}

ILusTransStreamFactory* CLusStreamRegistry::factory_at(std::size_t index) const noexcept {
    return index < m_factories.size() ? m_factories[index] : nullptr;
}

std::int32_t CLusStreamRegistry::encode_packet(ILusSnmpPacket* packet, ILusRawPacket* raw,
                                               std::int32_t* count) noexcept {
    if (m_current == nullptr) return luc::kNotInitialised;
    if (packet == nullptr || raw == nullptr) return luc::kInvalidArg;
    std::int32_t status = luc::kOk;
    const luc::Owned<ILusStreamEncoder> encoder(m_current->create_encoder(&status));
    // A null encoder is a failure even if the factory left status at kOk; kNoMemory then takes its
    // place, so the caller is not told that nothing went wrong.
    if (!encoder) return status != luc::kOk ? status : luc::kNoMemory;
    encoder->set_raw_packet(raw);
    status = encoder->run(packet);
    // Read while the encoder still exists, and after a failed run too; the early returns above
    // leave *count untouched.
    if (count != nullptr) *count = encoder->written_count();
    return status;
}

std::int32_t CLusStreamRegistry::decode_packet(ILusRawPacket* raw, ILusSnmpPacket* packet, std::int32_t kind,
                                               bool header_only) noexcept {
    if (m_current == nullptr) return luc::kNotInitialised;
    if (raw == nullptr || packet == nullptr) return luc::kInvalidArg;
    std::int32_t status = luc::kOk;
    const luc::Owned<ILusStreamDecoder> decoder(m_current->create_decoder(&status));
    if (!decoder) return status != luc::kOk ? status : luc::kNoMemory;
    // Buffer, kind and mode must all be in place before run(), since the decoder is new and holds
    // nothing from an earlier call.
    decoder->set_raw_packet(raw);
    decoder->set_target_kind(kind);
    decoder->set_header_only(header_only);
    return decoder->run(packet);
}

CLusStreamRegistry* lus_get_stream_registry() noexcept {
    // Built on first use (the codec's static registration may come first) and
    // ended at exit after every static object that was built before it.
    static CLusStreamRegistry registry;
    return &registry;
}
