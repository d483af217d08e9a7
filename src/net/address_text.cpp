/*
 * Reads and prints address text with plain character loops, so none of these functions depends on
 * a system library. Hexadecimal digits pass through one digit reader, which the IPX pair reader
 * and the IPv6 group reader share, while dotted decimal has its own loop. The readers expect
 * zero-terminated text and accept null, and no state is kept between calls. They differ on bad
 * input: the strict readers answer false, whereas the IPX byte reader keeps what it managed to
 * read.
 */
#include "net/address_text.h"

#include <cstdio>
#include <cstring>

namespace NLucAddressText {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads two hexadecimal digits at text[pos]; false when either is missing.
bool read_pair(const char* text, std::size_t length, std::size_t pos, std::uint8_t* byte) {
    // Tested before either digit is touched, so a text that ends after one digit is never read
    // past its end; *byte is written only when both digits are good.
    if (pos + 1 >= length) return false;
    int high = hex_value(text[pos]);
    int low = hex_value(text[pos + 1]);
    if (high < 0 || low < 0) return false;
    *byte = static_cast<std::uint8_t>(high * 16 + low);
    return true;
}

}  // namespace

bool is_ipx(const char* text) {
    // The length test comes before text[8], so the index is known to lie inside the text.
    if (text == nullptr || std::strlen(text) != kIpxTextLength || text[8] != ':') return false;
    for (std::size_t i = 0; i < kIpxTextLength; ++i) {
        if (i != 8 && hex_value(text[i]) < 0) return false;
    }
    return true;
}

// Reading stops at the first bad pair and keeps the bytes before it: "0000000a" without a colon
// gives network 0, 0, 0, 10 and an all-zero node.
void read_ipx(const char* text, std::uint8_t network[4], std::uint8_t node[6]) {
    std::memset(network, 0, 4);
    std::memset(node, 0, 6);
    if (text == nullptr) return;
    std::size_t length = std::strlen(text);
    for (std::size_t i = 0; i < 4; ++i) {
        if (!read_pair(text, length, i * 2, &network[i])) return;
    }
    if (length <= 8 || text[8] != ':') return;
    for (std::size_t i = 0; i < 6; ++i) {
        if (!read_pair(text, length, 9 + i * 2, &node[i])) return;
    }
}

void write_ipx(const std::uint8_t network[4], const std::uint8_t node[6], char* text) {
    std::snprintf(text, kIpxTextLength + 1, "%02x%02x%02x%02x:%02x%02x%02x%02x%02x%02x", network[0], network[1],
                  network[2], network[3], node[0], node[1], node[2], node[3], node[4], node[5]);
}

bool read_ipv4(const char* text, std::uint8_t bytes[4]) {
    if (text == nullptr) return false;
    const char* p = text;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (*p != '.') return false;
            ++p;
        }
        if (*p < '0' || *p > '9') return false;
        unsigned value = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + static_cast<unsigned>(*p - '0');
            // Checked after every digit, so value never exceeds 2559 and a long run of digits
            // cannot overflow it. Parts already stored stay in bytes when a later one fails.
            if (value > 255) return false;
            ++p;
        }
        bytes[part] = static_cast<std::uint8_t>(value);
    }
    return *p == '\0';
}

bool read_ipv6_groups(const char* text, std::uint8_t bytes[16]) {
    if (text == nullptr) return false;
    // Groups before "::" collect in head and those after it in tail, because the position of the
    // tail is known only once the whole text is read.
    std::uint16_t head[8];
    std::uint16_t tail[8];
    int head_count = 0;
    int tail_count = 0;
    bool gap = false;
    const char* p = text;
    if (p[0] == ':' && p[1] == ':') {
        gap = true;
        p += 2;
    } else if (p[0] == ':') {
        return false;
    }
    while (*p != '\0') {
        unsigned value = 0;
        int digits = 0;
        int d;
        while ((d = hex_value(*p)) >= 0) {
            if (++digits > 4) return false;
            value = value * 16 + static_cast<unsigned>(d);
            ++p;
        }
        if (digits == 0) return false;
        // Keeps both arrays within their eight entries, however many groups the text has.
        if (head_count + tail_count >= 8) return false;
        if (gap) {
            tail[tail_count++] = static_cast<std::uint16_t>(value);
        } else {
            head[head_count++] = static_cast<std::uint16_t>(value);
        }
        if (*p == '\0') break;
        if (*p != ':') return false;
        ++p;
        if (*p == ':') {
            if (gap) return false;  // a second "::"
            gap = true;
            ++p;
            if (*p == '\0') break;
        } else if (*p == '\0') {
            return false;  // a trailing single ':'
        }
    }
    int groups = head_count + tail_count;
    // With a gap at most seven groups may be written, so "::" stands for at least one zero group.
    // bytes is untouched until this test passes.
    if (gap ? groups > 7 : groups != 8) return false;
    std::memset(bytes, 0, 16);
    for (int i = 0; i < head_count; ++i) {
        bytes[i * 2] = static_cast<std::uint8_t>(head[i] >> 8);
        bytes[i * 2 + 1] = static_cast<std::uint8_t>(head[i] & 0xff);
    }
    for (int i = 0; i < tail_count; ++i) {
        // The tail is aligned to the end: in "fe80::1" the single tail group gets at = 8 - 1 + 0 =
        // 7 and fills bytes 14 and 15.
        int at = 8 - tail_count + i;
        bytes[at * 2] = static_cast<std::uint8_t>(tail[i] >> 8);
        bytes[at * 2 + 1] = static_cast<std::uint8_t>(tail[i] & 0xff);
    }
    return true;
}

char lower_hex_letter(char c) {
    return (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace NLucAddressText
