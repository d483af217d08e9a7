// Text forms of addresses that the library reads itself, without the platform.
#pragma once

#include <cstddef>
#include <cstdint>

namespace NLucAddressText {

// IPX: exactly 21 characters, 8 hexadecimal digits of the network number, ':',
// 12 hexadecimal digits of the node number.
inline constexpr std::size_t kIpxTextLength = 21;
bool is_ipx(const char* text);

// Reads the network and node bytes in text order. Never fails: bytes that do
// not scan stay zero.
void read_ipx(const char* text, std::uint8_t network[4], std::uint8_t node[6]);

// "0000000a:001122334455" from the bytes; `text` holds at least 22 characters.
void write_ipx(const std::uint8_t network[4], const std::uint8_t node[6], char* text);

// IPv4 dotted decimal: exactly four decimal numbers below 256 joined by '.',
// nothing else (leading zeros allowed, read as decimal).
bool read_ipv4(const char* text, std::uint8_t bytes[4]);

// IPv6 in the standard text form: eight 16-bit hexadecimal groups separated by
// ':', one "::" standing for the missing zero groups. False unless the text
// gives exactly eight groups.
bool read_ipv6_groups(const char* text, std::uint8_t bytes[16]);

// A-F lowered; nothing else changes.
char lower_hex_letter(char c);

}  // namespace NLucAddressText
