/*
 * Sets up the forward reader over a packet's content, narrows its readable end, and decodes the
 * multi-byte lengths that the inline reads hand over.
 */
#include "snmp/ber/ber_reader.h"

#include "snmp/ber/raw_packet.h"

CLusBerReader::CLusBerReader(ILusRawPacket* raw) noexcept {
    if (raw == nullptr || raw->content_start() == nullptr) return;
    m_begin = raw->content_start();
    m_pos = m_begin;
    m_end = m_begin + raw->content_length();
}

void CLusBerReader::set_end(std::size_t end) noexcept {
    // Never below what has been read: the reader then just has nothing left.
    if (end < position()) end = position();
    if (end < this->end()) m_end = m_begin + end;
}

bool CLusBerReader::read_long_length(std::uint8_t first, std::uint32_t* out) noexcept {
    if (first == 0x80) return false;
    std::uint32_t length = 0;
    // The low seven bits of first count the length bytes, most significant first: 0x82 0x01 0x2C
    // gives 300.
    for (unsigned i = 0; i < (first & 0x7Fu); ++i) {
        std::uint8_t byte = 0;
        if (!read_byte(&byte)) return false;
        length = (length << 8) | byte;
    }
    *out = length;
    return true;
}
