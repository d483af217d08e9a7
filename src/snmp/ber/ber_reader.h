// Forward reader of the BER decoder over a raw packet's content. Reads past
// the readable end fail and set a sticky error flag. The byte-level reads are
// inline: the decoder calls them a few times per byte of a message.
#pragma once

#include <cstddef>
#include <cstdint>

class ILusRawPacket;

class CLusBerReader {
public:
    // A reader over nothing (every read fails).
    CLusBerReader() noexcept = default;
    explicit CLusBerReader(ILusRawPacket* raw) noexcept;

    bool failed() const noexcept { return m_error; }
    // Bytes consumed since the message start.
    std::size_t position() const noexcept { return m_cursor; }
    std::size_t end() const noexcept { return m_end; }
    std::size_t remaining() const noexcept { return m_cursor < m_end ? m_end - m_cursor : 0; }
    // Narrows the readable data to the first `end` bytes of the message.
    void set_end(std::size_t end) noexcept;
    const std::uint8_t* current() const noexcept { return m_data + m_cursor; }

    bool read_byte(std::uint8_t* out) noexcept {
        if (m_cursor >= m_end) return fail();
        *out = m_data[m_cursor++];
        return true;
    }

    bool peek_byte(std::uint8_t* out) const noexcept {
        if (m_cursor >= m_end) return false;
        *out = m_data[m_cursor];
        return true;
    }

    // Consumes one byte that must equal `tag`.
    bool read_tag(std::uint8_t tag) noexcept {
        std::uint8_t byte = 0;
        if (!read_byte(&byte)) return false;
        if (byte != tag) return fail();
        return true;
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

    bool skip(std::size_t n) noexcept {
        if (n > remaining()) return fail();
        m_cursor += n;
        return true;
    }

    // Marks the data as used up to the readable end, after a read that ran
    // past it.
    bool fail_at_end() noexcept {
        if (m_cursor < m_end) m_cursor = m_end;
        return fail();
    }

private:
    bool fail() noexcept {
        m_error = true;
        return false;
    }

    bool read_long_length(std::uint8_t first, std::uint32_t* out) noexcept;

    const std::uint8_t* m_data = nullptr;
    std::size_t m_cursor = 0;
    std::size_t m_end = 0;
    bool m_error = false;
};
