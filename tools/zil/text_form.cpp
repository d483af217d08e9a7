/*
 * Converts between the raw byte fields of the library and text for people. display_text escapes
 * whatever is not printable ASCII or valid UTF-8, and parse_display_text turns that form back into
 * the same bytes, so the two must change together. utf8_text is the lossy alternative that
 * replaces bad bytes. The rest formats hex, levels and dates, and measures text in terminal
 * columns rather than bytes so that tables line up.
 */
#include "text_form.h"

#include <cstdio>
#include <cstring>

namespace zil_tool {

namespace {

// Length of the valid UTF-8 sequence at p (at most `left` bytes), 0 if none.
std::size_t utf8_sequence(const unsigned char* p, std::size_t left) {
    const unsigned char c = p[0];
    std::size_t n = 0;
    std::uint32_t cp = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, and bytes from 0xF5 up lead past U+10FFFF, so
    // the ranges leave them out. A stray continuation byte also ends in the last branch.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the field is invalid; this also keeps the loop from reading
    // beyond it.
    if (n > left) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: for C3 A9, cp starts as 3 and becomes (3 << 6) |
        // 0x29 = 0xE9.
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string display_text(const char* field, std::size_t size) {
    // The text ends at the first NUL or at size, so a completely filled field needs no terminator.
    const std::size_t len = strnlen(field, size);
    const auto* p = reinterpret_cast<const unsigned char*>(field);
    std::string out;
    for (std::size_t i = 0; i < len;) {
        const unsigned char c = p[i];
        // The backslash introduces escapes, so a literal one is doubled; otherwise the field text
        // \x41 would read back as "A".
        if (c == '\\') {
            out += "\\\\";
            ++i;
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
        } else if (std::size_t n = c >= 0x80 ? utf8_sequence(p + i, len - i) : 0; n > 0) {
            out.append(field + i, n);
            i += n;
        } else {
            // Room for the backslash, the x, two digits and the terminator. A newline becomes \x0A
            // and a lone byte E9 becomes \xE9. One byte is escaped at a time, so decoding resumes
            // at the very next one.
            char esc[5];
            std::snprintf(esc, sizeof esc, "\\x%02X", c);
            out += esc;
            ++i;
        }
    }
    return out;
}

std::string utf8_text(const char* field, std::size_t size) {
    const std::size_t len = strnlen(field, size);
    const auto* p = reinterpret_cast<const unsigned char*>(field);
    std::string out;
    for (std::size_t i = 0; i < len;) {
        // Control characters and backslashes pass through unchanged here, unlike in display_text.
        if (p[i] < 0x80) {
            out += field[i++];
        } else if (std::size_t n = utf8_sequence(p + i, len - i); n > 0) {
            out.append(field + i, n);
            i += n;
        } else {
            // This is U+FFFD in UTF-8, written once for each byte that does not belong to a valid
            // sequence.
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

bool parse_display_text(const std::string& text, std::string* out) {
    // Bytes are gathered in a local, so *out is untouched when the text is refused.
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The fields end at a NUL, so a value containing one could not be stored whole. The escape
        // \x00 is refused below for the same reason.
        if (c == '\0') return false;
        if (c != '\\') {
            bytes += c;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            bytes += '\\';
            ++i;
            continue;
        }
        // \x41 gives 4 * 16 + 1 = 65, the letter A. Exactly two digits are taken, in either case,
        // and i moves by 3 because the loop adds the fourth step.
        if (i + 3 < text.size() && text[i + 1] == 'x') {
            const int hi = hex_digit(text[i + 2]);
            const int lo = hex_digit(text[i + 3]);
            if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
            bytes += static_cast<char>(hi * 16 + lo);
            i += 3;
            continue;
        }
        // A backslash followed by anything else, or by too few characters, is an error and is not
        // taken literally.
        return false;
    }
    *out = bytes;
    return true;
}

std::string hex_bytes(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    // The unsigned loop variable matters: with a signed char, bytes from 0x80 up would shift to a
    // negative index.
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::string level_bar(int percent, int width) {
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    // Adding 50 rounds to the nearest cell: with width 10, 42 percent fills 470 / 100 = 4 cells
    // and 45 percent fills 5. Clamping percent beforehand keeps both string lengths non-negative
    // for a non-negative width.
    const int filled = (percent * width + 50) / 100;
    return "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(width - filled), '-') + "]";
}

int level_percent(std::int32_t level, std::int32_t max_capacity) {
    // -1 means that no percentage exists: the level is negative or the capacity is not a positive
    // number.
    if (level < 0 || max_capacity <= 0) return -1;
    // Half the capacity is added to round to nearest: 2 of 3 gives (200 + 1) / 3 = 67. The 64-bit
    // product is needed because a level above about 21 million times 100 overflows 32 bits. Levels
    // above the capacity are cut to 100.
    const std::int64_t p = (static_cast<std::int64_t>(level) * 100 + max_capacity / 2) / max_capacity;
    return static_cast<int>(p > 100 ? 100 : p);
}

std::string date_time_text(const ZilDateTime& t) {
    // A date with all six fields zero counts as not set and gives an empty string.
    if (t.year == 0 && t.month == 0 && t.day == 0 && t.hour == 0 && t.minutes == 0 && t.seconds == 0) return "";
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minutes,
                  t.seconds);
    return text;
}

namespace {

// Both ends belong to the range, so a single character is written with first equal to last.
struct CodeRange {
    char32_t first, last;
};

// Characters that take no column: combining marks, zero-width spaces and
// joiners, variation selectors.
constexpr CodeRange kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x200B, 0x200F}, {0x2060, 0x2064}, {0x20D0, 0x20FF}, {0x302A, 0x302D}, {0x3099, 0x309A},
    {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xE0100, 0xE01EF},
};

// East Asian Wide and Fullwidth characters, two columns each.
constexpr CodeRange kWide[] = {
    {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

template <std::size_t N>
bool in_ranges(const CodeRange (&ranges)[N], char32_t c) {
    for (const CodeRange& r : ranges) {
        if (c >= r.first && c <= r.last) return true;
    }
    return false;
}

// The code point of the UTF-8 sequence at text[i] and its length; false for
// a byte that does not start a valid, shortest-form sequence.
bool decode_utf8(const std::string& text, std::size_t i, char32_t* code, std::size_t* length) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t n = 0;
    char32_t c = 0;
    // The smallest code point that needs this many bytes. C0 80 decodes to 0, which is below 0x80,
    // so the overlong form is refused further down.
    char32_t min = 0;
    if (lead < 0x80) {
        *code = lead;
        *length = 1;
        return true;
    }
    if ((lead & 0xE0) == 0xC0) { n = 2; c = lead & 0x1F; min = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { n = 3; c = lead & 0x0F; min = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { n = 4; c = lead & 0x07; min = 0x10000; }
    else return false;
    if (i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return false;
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    *code = c;
    *length = n;
    return true;
}

}  // namespace

std::size_t display_width(const std::string& text) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        std::size_t length = 1;
        // An undecodable byte counts as one column and is stepped over alone, so the loop always
        // advances.
        if (!decode_utf8(text, i, &c, &length)) {
            ++width;
            ++i;
            continue;
        }
        i += length;
        // The zero-width table is asked first and takes precedence over the wide one: "e" followed
        // by U+0301 is one column, while U+65E5 is two.
        if (in_ranges(kZeroWidth, c)) continue;
        width += in_ranges(kWide, c) ? 2 : 1;
    }
    return width;
}

std::string pad_to_width(const std::string& text, std::size_t width) {
    const std::size_t used = display_width(text);
    // Text that is already too wide is returned whole, not cut. Two wide characters use 4 columns,
    // so padding them to 6 adds two spaces, although they already take 6 bytes.
    return used >= width ? text : text + std::string(width - used, ' ');
}

}  // namespace zil_tool
