#include "snmp/model/text_scan.h"

namespace lus {
namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::uint32_t decimal_to_u32(const char* text) {
    if (text == nullptr) return 0;
    const char* p = text;
    while (is_space(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    std::uint32_t value = 0;
    while (is_digit(*p)) {
        value = value * 10u + static_cast<std::uint32_t>(*p - '0');
        ++p;
    }
    return negative ? 0u - value : value;
}

bool scan_decimal(const char*& p, std::int64_t& value) {
    const char* q = p;
    while (is_space(*q)) ++q;
    bool negative = false;
    if (*q == '+' || *q == '-') {
        negative = *q == '-';
        ++q;
    }
    if (!is_digit(*q)) return false;
    constexpr std::int64_t kCap = std::int64_t{1} << 40;
    std::int64_t v = 0;
    while (is_digit(*q)) {
        if (v < kCap) v = v * 10 + (*q - '0');
        ++q;
    }
    value = negative ? -v : v;
    p = q;
    return true;
}

bool scan_hex(const char*& p, int max_digits, std::uint32_t& value) {
    const char* q = p;
    while (is_space(*q)) ++q;
    bool negative = false;
    if (max_digits == 0 && (*q == '+' || *q == '-')) {
        negative = *q == '-';
        ++q;
    }
    if (hex_digit(*q) < 0) return false;
    std::uint64_t v = 0;
    int digits = 0;
    while (hex_digit(*q) >= 0 && (max_digits == 0 || digits < max_digits)) {
        if (v <= 0xFFFFFFFFu) v = v * 16 + static_cast<std::uint64_t>(hex_digit(*q));
        ++q;
        ++digits;
    }
    std::uint32_t r = v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v);
    value = negative ? 0u - r : r;
    p = q;
    return true;
}

bool scan_char(const char*& p, char c) {
    if (*p != c) return false;
    ++p;
    return true;
}

}  // namespace lus
