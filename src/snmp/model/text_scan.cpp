/*
 * Reads and writes numbers without the C library, so the results do not depend on the locale. The
 * scan functions work on a cursor: they parse with a local copy and move the caller's pointer only
 * on success, so a failed field can be tried another way from the same place. The decimal
 * conversion wraps on overflow, whereas the scanners clamp.
 */
#include "snmp/model/text_scan.h"

namespace lus {
namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Value 0 to 15, or -1 for any other character, including the terminating NUL, which therefore
// ends the loops below.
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
    // Unsigned negation wraps: "-1" gives 4294967295, just as "4294967297" gives 1.
    return negative ? 0u - value : value;
}

std::size_t u32_to_decimal(char* out, std::uint32_t value) {
    // Two digits per step from a table: arcs are formatted by the thousand
    // when OIDs are built and decoded.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    if (value < 10) {
        out[0] = static_cast<char>('0' + value);
        return 1;
    }
    if (value < 100) {
        out[0] = kPairs[2 * value];
        out[1] = kPairs[2 * value + 1];
        return 2;
    }
    // At least three digits here; each further digit of value / 1000 adds one. For 12345 the rest
    // runs 12, 1, 0, so n is 5.
    std::size_t n = 3;
    for (std::uint32_t rest = value / 1000; rest != 0; rest /= 10) ++n;
    char* p = out + n;
    // Fills from the end: 12345 writes 45, then 23, and leaves 1 for the single digit below.
    while (value >= 100) {
        const std::uint32_t pair = value % 100;
        value /= 100;
        *--p = kPairs[2 * pair + 1];
        *--p = kPairs[2 * pair];
    }
    if (value >= 10) {
        *--p = kPairs[2 * value + 1];
        *--p = kPairs[2 * value];
    } else {
        *--p = static_cast<char>('0' + value);
    }
    return n;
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
        // Once v reaches 2^40 further digits are consumed but not added, so v stays below 10 *
        // 2^40 and cannot overflow.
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
    // With max_digits 2, "1234" yields 0x12 and leaves the cursor at "34".
    while (hex_digit(*q) >= 0 && (max_digits == 0 || digits < max_digits)) {
        // Stops growing once past 32 bits, so v needs at most 36 bits and the clamp below still
        // sees the excess.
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
