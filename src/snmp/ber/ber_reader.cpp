#include "snmp/ber/ber_reader.h"

#include "snmp/ber/raw_packet.h"

CLusBerReader::CLusBerReader(ILusRawPacket* raw) noexcept
    : m_data(raw != nullptr ? raw->content_start() : nullptr),
      m_end(raw != nullptr && raw->content_start() != nullptr ? raw->content_length() : 0) {}

void CLusBerReader::set_end(std::size_t end) noexcept {
    if (end < m_end) m_end = end;
}

bool CLusBerReader::read_byte(std::uint8_t* out) noexcept {
    if (m_cursor >= m_end) return fail();
    *out = m_data[m_cursor++];
    return true;
}

bool CLusBerReader::peek_byte(std::uint8_t* out) const noexcept {
    if (m_cursor >= m_end) return false;
    *out = m_data[m_cursor];
    return true;
}

bool CLusBerReader::read_tag(std::uint8_t tag) noexcept {
    std::uint8_t byte = 0;
    if (!read_byte(&byte)) return false;
    if (byte != tag) return fail();
    return true;
}

bool CLusBerReader::read_length(std::uint32_t* out) noexcept {
    std::uint8_t first = 0;
    if (!read_byte(&first)) return false;
    if (first < 0x80) {
        *out = first;
        return true;
    }
    if (first == 0x80) return fail();
    std::uint32_t length = 0;
    for (unsigned i = 0; i < (first & 0x7Fu); ++i) {
        std::uint8_t byte = 0;
        if (!read_byte(&byte)) return false;
        length = (length << 8) | byte;
    }
    *out = length;
    return true;
}

bool CLusBerReader::skip(std::size_t n) noexcept {
    if (n > remaining()) return fail();
    m_cursor += n;
    return true;
}
