// Forward reader of the BER decoder over a raw packet's content. Reads past
// the readable end fail. The byte-level reads are inline: the decoder calls
// them a few times per byte of a message.
#pragma once

#include <cstddef>
#include <cstdint>

class ILusRawPacket;

class CLusBerReader {
public:
    // A reader over nothing (every read fails).
    CLusBerReader() noexcept = default;
    explicit CLusBerReader(ILusRawPacket* raw) noexcept;

    // Bytes consumed since the message start.
    std::size_t position() const noexcept { return static_cast<std::size_t>(m_pos - m_begin); }
    std::size_t end() const noexcept { return static_cast<std::size_t>(m_end - m_begin); }
    std::size_t remaining() const noexcept { return static_cast<std::size_t>(m_end - m_pos); }
    // Narrows the readable data to the first `end` bytes of the message.
    void set_end(std::size_t end) noexcept;
    const std::uint8_t* current() const noexcept { return m_pos; }

    bool read_byte(std::uint8_t* out) noexcept {
        if (m_pos == m_end) return false;
        *out = *m_pos++;
        return true;
    }

    bool peek_byte(std::uint8_t* out) const noexcept {
        if (m_pos == m_end) return false;
        *out = *m_pos;
        return true;
    }

    // Consumes one byte that must equal `tag`.
    bool read_tag(std::uint8_t tag) noexcept {
        std::uint8_t byte = 0;
        return read_byte(&byte) && byte == tag;
    }

    // Definite length, accumulated in 32 bits; indefinite (0x80) is refused.
    bool read_length(std::uint32_t* out) noexcept {
        std::uint8_t first = 0;
        if (!read_byte(&first)) return false;
        if (first < 0x80) {
            *out = first;
            return true;
        }
        return read_long_length(first, out);
    }

    // read_tag, then read_length; the usual one-byte length in one step.
    bool read_header(std::uint8_t tag, std::uint32_t* length) noexcept {
        if (m_end - m_pos >= 2 && m_pos[0] == tag && m_pos[1] < 0x80) {
            *length = m_pos[1];
            m_pos += 2;
            return true;
        }
        return read_tag(tag) && read_length(length);
    }

    bool skip(std::size_t n) noexcept {
        if (n > remaining()) return false;
        m_pos += n;
        return true;
    }

    // Marks the data as used up to the readable end, after a read that ran
    // past it.
    void fail_at_end() noexcept { m_pos = m_end; }

private:
    bool read_long_length(std::uint8_t first, std::uint32_t* out) noexcept;

    const std::uint8_t* m_begin = nullptr;
    const std::uint8_t* m_pos = nullptr;  // never past m_end
    const std::uint8_t* m_end = nullptr;
};
