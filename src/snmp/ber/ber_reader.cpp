#include "snmp/ber/ber_reader.h"

#include "snmp/ber/raw_packet.h"

CLusBerReader::CLusBerReader(ILusRawPacket* raw) noexcept
    : m_data(raw != nullptr ? raw->content_start() : nullptr),
      m_end(raw != nullptr && raw->content_start() != nullptr ? raw->content_length() : 0) {}

void CLusBerReader::set_end(std::size_t end) noexcept {
    if (end < m_end) m_end = end;
}

bool CLusBerReader::read_long_length(std::uint8_t first, std::uint32_t* out) noexcept {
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
