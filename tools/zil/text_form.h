// Printable forms of the texts and numbers that printers hand back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "zil.h"

namespace zil_tool {

// A NUL-terminated field of at most `size` bytes in display form: valid UTF-8
// passes unchanged; control characters and bytes that are not UTF-8 become
// \xHH and a backslash becomes \\, so the form is reversible.
std::string display_text(const char* field, std::size_t size);

template <std::size_t N>
std::string display_text(const char (&field)[N]) {
    return display_text(field, N);
}

// A NUL-terminated field of at most `size` bytes as valid UTF-8 for readers
// that take any text but no escapes: valid UTF-8 passes unchanged, and each
// byte that does not begin a valid sequence becomes U+FFFD.
std::string utf8_text(const char* field, std::size_t size);

// Reverses display_text: \xHH gives one byte, \\ a backslash. False (and
// `out` unchanged) for a malformed escape or a zero byte.
bool parse_display_text(const std::string& text, std::string* out);

// Columns a UTF-8 text takes on a terminal: wide East Asian characters
// take 2, combining marks and zero-width characters 0, others 1; a byte that
// is not valid UTF-8 counts 1. Tables pad by this, never by bytes.
std::size_t display_width(const std::string& text);

// `text` followed by spaces up to `width` columns (nothing when wider).
std::string pad_to_width(const std::string& text, std::size_t width);

// Bytes as lower-case hex, two digits each.
std::string hex_bytes(const std::string& bytes);

// "[#########-----------]" for a percentage 0..100, `width` cells.
std::string level_bar(int percent, int width = 20);

// Percentage of level in max_capacity rounded to the nearest, or -1 when the
// level or capacity is one of the Printer MIB's special values (< 0) or 0.
int level_percent(std::int32_t level, std::int32_t max_capacity);

// "2008-06-18 00:30:05"; an all-zero value gives "".
std::string date_time_text(const ZilDateTime& t);

}  // namespace zil_tool
