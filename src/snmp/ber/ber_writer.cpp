/*
 * Fills a raw packet from its end towards its base, so numbers are put least significant byte
 * first and read big-endian on the wire. The numeric puts return their size even after an
 * overflow, so callers can keep adding up lengths.
 */
#include "snmp/ber/ber_writer.h"

#include <cstring>

#include "snmp/ber/raw_packet.h"

// Without storage the cursor is 0, so any byte put overflows before touching the null base.
CLusBerWriter::CLusBerWriter(ILusRawPacket* raw) noexcept
    : m_base(raw != nullptr ? raw->base() : nullptr),
      m_cursor(raw != nullptr && raw->base() != nullptr ? raw->size() : 0) {}

void CLusBerWriter::put_bytes(const void* bytes, std::size_t n) noexcept {
    if (n == 0) return;
    if (n > m_cursor) {
        m_overflow = true;
        return;
    }
    m_cursor -= n;
    std::memcpy(m_base + m_cursor, bytes, n);
}

std::size_t CLusBerWriter::put_long_length(std::size_t length) noexcept {
    std::size_t count = 0;
    while (length != 0) {
        put_byte(static_cast<std::uint8_t>(length & 0xFF));
        length >>= 8;
        ++count;
    }
    // The count goes in last and so lands in front: 300 is put as 0x2C, 0x01, 0x82 and takes 3
    // bytes.
    put_byte(static_cast<std::uint8_t>(0x80 + count));
    return count + 1;
}

std::size_t CLusBerWriter::int32_size(std::int32_t value) noexcept {
    // Complementing a negative value lets both signs share the limits: -128 becomes 127 and fits
    // one byte, -129 becomes 128 and needs two.
    const std::uint32_t m = value >= 0 ? static_cast<std::uint32_t>(value) : ~static_cast<std::uint32_t>(value);
    if (m < 0x80) return 1;
    if (m < 0x8000) return 2;
    if (m < 0x800000) return 3;
    return 4;
}

std::size_t CLusBerWriter::uint32_size(std::uint32_t value) noexcept {
    if (value < 0x80) return 1;
    if (value < 0x8000) return 2;
    if (value < 0x800000) return 3;
    if (value < 0x80000000U) return 4;
    return 5;
}

std::size_t CLusBerWriter::put_int32(std::int32_t value) noexcept {
    const std::size_t n = int32_size(value);
    for (std::size_t i = 0; i < n; ++i) {
        put_byte(static_cast<std::uint8_t>(value & 0xFF));
        value >>= 8;  // arithmetic shift keeps the sign bytes
    }
    return n;
}

std::size_t CLusBerWriter::put_uint32(std::uint32_t value) noexcept {
    const std::size_t n = uint32_size(value);
    for (std::size_t i = 0; i < n; ++i) {
        put_byte(static_cast<std::uint8_t>(value & 0xFF));
        value = i < 3 ? value >> 8 : 0;
    }
    return n;
}

std::size_t CLusBerWriter::put_uint64(std::uint32_t high, std::uint32_t low) noexcept {
    if (high == 0) return put_uint32(low);
    // All four low bytes go in, zeros too, because high counts above them: 2^32 takes five bytes.
    for (int i = 0; i < 4; ++i) {
        put_byte(static_cast<std::uint8_t>(low & 0xFF));
        low >>= 8;
    }
    return 4 + put_uint32(high);
}
