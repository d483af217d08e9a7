// Stream codec registry: the one place where the sessions reach the message
// codec. Codec components register a factory; the last registered factory is
// current, and every entry point creates a fresh encoder or decoder from it,
// runs it once and releases it, so coders never carry state between calls.
//
// The registry has no lock: registration happens during library start-up,
// afterwards the list and the current factory are only read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/ptr_array.h"
#include "framework/status.h"

// The message model lives in higher layers; the registry only passes pointers.
class ILusSnmpPacket;
class ILusCommunityTarget;
class ILusV3Target;
class ILusPdu;
class ILusVarBindList;
class ILusVarBind;
class ILusRawPacket;

// Visitor shared by the encoder and the decoder; a target's accept() calls
// slot 0 (community target) or slot 1 (SNMPv3 target).
class ILusTransStream {
public:
    virtual std::int32_t visit_community_target(ILusCommunityTarget* target) = 0;
    virtual std::int32_t visit_v3_target(ILusV3Target* target) = 0;

protected:
    virtual ~ILusTransStream() = default;

public:
    virtual void release() = 0;
    virtual std::int32_t run(ILusSnmpPacket* packet) = 0;
    virtual std::int32_t visit_pdu(ILusPdu* pdu) = 0;
    virtual std::int32_t visit_varbind_list(ILusVarBindList* list) = 0;
    virtual std::int32_t visit_varbind(ILusVarBind* varbind) = 0;
    virtual std::int32_t visit_pdu_header(ILusPdu* pdu) = 0;
    virtual std::int32_t visit_v1_trap_header(ILusPdu* pdu) = 0;
    virtual std::int32_t visit_v2_trap_header(ILusPdu* pdu) = 0;
};

// An encoder is given the message buffer, then run() on a packet.
class ILusStreamEncoder : public ILusTransStream {
public:
    virtual void set_raw_packet(ILusRawPacket* raw) = 0;
    // Bindings completely written by the last run (counted from the end of
    // the list, so after an overflow: how many trailing bindings fitted).
    virtual std::int32_t written_count() = 0;
};

// A decoder is given the received buffer and the target kind to create when
// the packet has none (-1: none given), then run() on a packet. Header-only
// mode stops after the PDU header (request id, error status, error index).
class ILusStreamDecoder : public ILusTransStream {
public:
    virtual void set_raw_packet(ILusRawPacket* raw) = 0;
    virtual void set_target_kind(std::int32_t kind) = 0;
    virtual void set_header_only(bool header_only) = 0;
};

// Codec component factory. Factories are static objects: the registry never
// destroys them.
class ILusTransStreamFactory {
public:
    virtual const char* get_name() = 0;
    virtual ILusStreamEncoder* create_encoder(std::int32_t* status) = 0;     // -3 on no memory
    virtual ILusStreamDecoder* create_decoder(std::int32_t* status) = 0;     // -3 on no memory

protected:
    ~ILusTransStreamFactory() = default;
};

class CLusStreamRegistry {
public:
    // The process-wide instance is reached through lus_get_stream_registry();
    // tests may build their own registry to run without the library's codec.
    CLusStreamRegistry() noexcept;
    ~CLusStreamRegistry();
    CLusStreamRegistry(const CLusStreamRegistry&) = delete;
    CLusStreamRegistry& operator=(const CLusStreamRegistry&) = delete;

    // Appends and makes current: -2 null factory, -3 no memory (current unchanged).
    std::int32_t register_factory(ILusTransStreamFactory* factory) noexcept;

    // The current factory, or null when none was registered.
    ILusTransStreamFactory* current_factory() const noexcept { return m_current; }

    // Test seam: makes `factory` current (null: none), whether registered or
    // not, and returns the previous current factory so a test can put it back.
    ILusTransStreamFactory* swap_current_factory(ILusTransStreamFactory* factory) noexcept;

    std::size_t factory_count() const noexcept { return m_factories.size(); }
    // i-th registered factory in registration order, null when out of range.
    ILusTransStreamFactory* factory_at(std::size_t index) const noexcept;

    // -8 no current factory; -2 null packet or buffer; else the status of
    // creating the encoder or of its run. `count` (optional) receives the
    // number of bindings written completely.
    std::int32_t encode_packet(ILusSnmpPacket* packet, ILusRawPacket* raw, std::int32_t* count) noexcept;

    // -8 no current factory; -2 null buffer or packet; else the status of
    // creating the decoder or of its run. `kind`: target kind to create when
    // the packet carries none (-1: none given). `header_only` stops after the
    // PDU header (used by peek).
    std::int32_t decode_packet(ILusRawPacket* raw, ILusSnmpPacket* packet, std::int32_t kind = -1,
                               bool header_only = false) noexcept;

private:
    CLucPtrArray<ILusTransStreamFactory> m_factories;  // in registration order
    ILusTransStreamFactory* m_current = nullptr;
};

// The process-wide registry, created on first call; never null. A codec
// component registers its factory from a static object at load time; it keeps
// that object in the translation unit of the entry points its users call, so
// that a static archive which links the codec also links its registration.
CLusStreamRegistry* lus_get_stream_registry() noexcept;
