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
    if (n > left) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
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
    const std::size_t len = strnlen(field, size);
    const auto* p = reinterpret_cast<const unsigned char*>(field);
    std::string out;
    for (std::size_t i = 0; i < len;) {
        const unsigned char c = p[i];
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
        if (p[i] < 0x80) {
            out += field[i++];
        } else if (std::size_t n = utf8_sequence(p + i, len - i); n > 0) {
            out.append(field + i, n);
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

bool parse_display_text(const std::string& text, std::string* out) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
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
        if (i + 3 < text.size() && text[i + 1] == 'x') {
            const int hi = hex_digit(text[i + 2]);
            const int lo = hex_digit(text[i + 3]);
            if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
            bytes += static_cast<char>(hi * 16 + lo);
            i += 3;
            continue;
        }
        return false;
    }
    *out = bytes;
    return true;
}

std::string hex_bytes(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::string level_bar(int percent, int width) {
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    const int filled = (percent * width + 50) / 100;
    return "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(width - filled), '-') + "]";
}

int level_percent(std::int32_t level, std::int32_t max_capacity) {
    if (level < 0 || max_capacity <= 0) return -1;
    const std::int64_t p = (static_cast<std::int64_t>(level) * 100 + max_capacity / 2) / max_capacity;
    return static_cast<int>(p > 100 ? 100 : p);
}

std::string date_time_text(const ZilDateTime& t) {
    if (t.year == 0 && t.month == 0 && t.day == 0 && t.hour == 0 && t.minutes == 0 && t.seconds == 0) return "";
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minutes,
                  t.seconds);
    return text;
}

}  // namespace zil_tool
