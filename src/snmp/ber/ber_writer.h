// Reverse writer of the BER encoder: every put prepends at a cursor that starts
// at the end of the raw packet's storage. A put that would pass the storage
// base sets a sticky overflow flag and writes nothing; writing goes on as if
// it had worked, so the composite steps test the flag only at their ends.
// The small puts are inline: the encoder calls them for every byte.
#pragma once

#include <cstddef>
#include <cstdint>

class ILusRawPacket;

class CLusBerWriter {
public:
    // A writer over no storage (every put overflows).
    CLusBerWriter() noexcept = default;
    explicit CLusBerWriter(ILusRawPacket* raw) noexcept;

    bool overflow() const noexcept { return m_overflow; }
    // Offset of the cursor from the storage base (meaningful without overflow).
    std::size_t cursor_offset() const noexcept { return m_cursor; }

    void put_byte(std::uint8_t byte) noexcept {
        if (m_cursor == 0) {
            m_overflow = true;
            return;
        }
        m_base[--m_cursor] = byte;
    }

    void put_bytes(const void* bytes, std::size_t n) noexcept;

    // Definite length, short or long form; returns the bytes it takes.
    std::size_t put_length(std::size_t length) noexcept {
        if (length < 0x80) {
            put_byte(static_cast<std::uint8_t>(length));
            return 1;
        }
        return put_long_length(length);
    }

    // One base-128 sub-identifier; returns the bytes it takes.
    std::size_t put_subid(std::uint32_t value) noexcept {
        // Least significant group first (it is the last on the wire), without 0x80.
        put_byte(static_cast<std::uint8_t>(value & 0x7F));
        std::size_t count = 1;
        value >>= 7;
        while (value != 0) {
            put_byte(static_cast<std::uint8_t>((value & 0x7F) | 0x80));
            value >>= 7;
            ++count;
        }
        return count;
    }

    // Shortest two's complement content of an INTEGER; returns its size.
    std::size_t put_int32(std::int32_t value) noexcept;
    // Shortest unsigned content (a leading 0x00 when the top bit is set).
    std::size_t put_uint32(std::uint32_t value) noexcept;
    // Shortest unsigned content of high * 2^32 + low.
    std::size_t put_uint64(std::uint32_t high, std::uint32_t low) noexcept;

    static std::size_t int32_size(std::int32_t value) noexcept;
    static std::size_t uint32_size(std::uint32_t value) noexcept;

private:
    std::size_t put_long_length(std::size_t length) noexcept;

    std::uint8_t* m_base = nullptr;
    std::size_t m_cursor = 0;  // offset from m_base; bytes before it are free
    bool m_overflow = false;
};
