// Forward reader of the BER decoder over a raw packet's content. Reads past
// the readable end fail and set a sticky error flag.
#pragma once

#include <cstddef>
#include <cstdint>

class ILusRawPacket;

class CLusBerReader {
public:
    explicit CLusBerReader(ILusRawPacket* raw) noexcept;

    bool failed() const noexcept { return m_error; }
    // Bytes consumed since the message start.
    std::size_t position() const noexcept { return m_cursor; }
    std::size_t end() const noexcept { return m_end; }
    std::size_t remaining() const noexcept { return m_cursor < m_end ? m_end - m_cursor : 0; }
    // Narrows the readable data to the first `end` bytes of the message.
    void set_end(std::size_t end) noexcept;
    const std::uint8_t* current() const noexcept { return m_data + m_cursor; }

    bool read_byte(std::uint8_t* out) noexcept;
    bool peek_byte(std::uint8_t* out) const noexcept;
    // Consumes one byte that must equal `tag`.
    bool read_tag(std::uint8_t tag) noexcept;
    // Definite length, accumulated in 32 bits; indefinite (0x80) is refused.
    bool read_length(std::uint32_t* out) noexcept;
    bool skip(std::size_t n) noexcept;

private:
    bool fail() noexcept {
        m_error = true;
        return false;
    }

    const std::uint8_t* m_data;
    std::size_t m_cursor = 0;
    std::size_t m_end;
    bool m_error = false;
};
