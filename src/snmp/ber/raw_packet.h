// Message buffer of one SNMP datagram. The content (the message itself) runs
// from the content start to the end of the storage, because the encoder writes
// backwards from the end.
#pragma once

#include <cstddef>
#include <cstdint>

class ILusRawPacket {
public:
    // How the storage was allocated, so it is freed the same way.
    enum EOwner : std::int32_t {
        OWNER_NEW = 1,     // the library's allocation operator (new[])
        OWNER_MALLOC = 2,  // malloc, as a received datagram is
    };

    virtual void release() = 0;
    virtual void attach(std::uint8_t* data, std::size_t size, std::int32_t owner) = 0;
    virtual std::uint8_t* detach(std::size_t* size) = 0;
    virtual void free_storage() = 0;
    virtual std::uint8_t* base() = 0;
    virtual std::uint8_t* data() = 0;
    virtual std::size_t size() = 0;
    // New block of n bytes (owner kind 1); false with the storage unchanged
    // when memory runs out.
    virtual bool allocate(std::size_t n) = 0;
    virtual std::uint8_t* content_start() = 0;
    virtual void set_content_offset(std::size_t offset) = 0;
    virtual std::size_t content_length() = 0;

protected:
    virtual ~ILusRawPacket() = default;
};

// Empty raw packet (no storage, owner kind 1), or null with -3.
ILusRawPacket* lus_create_raw_packet(std::int32_t* status = nullptr);
