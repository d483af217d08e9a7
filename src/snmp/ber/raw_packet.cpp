/*
 * Holds one message block with its owner kind, which decides how the block is freed. Attaching or
 * allocating makes the whole block the content; setting an offset then leaves only the tail.
 * Detaching empties the packet and leaves the freeing to the caller.
 */
#include "snmp/ber/raw_packet.h"

#include <cstdlib>
#include <new>

#include "framework/status.h"
#include "snmp/model/owning.h"

namespace {

class CLusRawPacket final : public ILusRawPacket {
public:
    ~CLusRawPacket() override { free_storage(); }

    void release() override { delete this; }

    // The old block is freed first, so data must not be the block already held.
    void attach(std::uint8_t* data, std::size_t size, std::int32_t owner) override {
        free_storage();
        m_base = data;
        m_start = data;
        m_size = size;
        m_owner = owner;
    }

    std::uint8_t* detach(std::size_t* size) override {
        std::uint8_t* data = m_base;
        if (size != nullptr) *size = m_size;
        m_base = m_start = nullptr;
        m_size = 0;
        return data;
    }

    void free_storage() override {
        if (m_base != nullptr) {
            if (m_owner == OWNER_MALLOC) {
                std::free(m_base);
            } else {
                delete[] m_base;
            }
        }
        m_base = m_start = nullptr;
        m_size = 0;
    }

    std::uint8_t* base() override { return m_base; }
    std::uint8_t* data() override { return m_base; }
    std::size_t size() override { return m_size; }

    bool allocate(std::size_t n) override {
        // A request for 0 bytes still gets a one-byte block, so base() is non-null while size()
        // stays 0.
        auto* block = new (std::nothrow) std::uint8_t[n == 0 ? 1 : n];
        if (block == nullptr) return false;
        attach(block, n, OWNER_NEW);
        return true;
    }

    std::uint8_t* content_start() override { return m_start; }
    // The offset must not exceed the size, or content_length() would wrap; size 100 with offset 60
    // leaves 40 bytes of content.
    void set_content_offset(std::size_t offset) override { m_start = m_base + offset; }
    std::size_t content_length() override {
        if (m_base == nullptr || m_start == nullptr) return 0;
        return static_cast<std::size_t>(m_base + m_size - m_start);
    }

private:
    std::uint8_t* m_base = nullptr;
    std::uint8_t* m_start = nullptr;
    std::size_t m_size = 0;
    std::int32_t m_owner = OWNER_NEW;
};

}  // namespace

ILusRawPacket* lus_create_raw_packet(std::int32_t* status) { return lus::new_object<CLusRawPacket>(status); }
