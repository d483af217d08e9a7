// Number reading shared by the value kinds: the wrapping decimal conversion
// and small scanf-like field readers for the address text forms.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lus {

// Skips white space, takes one optional sign, then digits up to the first
// non-digit, accumulating in 32 bits without overflow checks (wrapping).
// Text without digits gives 0.
std::uint32_t decimal_to_u32(const char* text);

// Writes `value` in unsigned decimal (no NUL) and returns the character
// count, at most kMaxDecimalU32.
inline constexpr std::size_t kMaxDecimalU32 = 10;
std::size_t u32_to_decimal(char* out, std::uint32_t value);

// "%d": white space, optional sign, at least one digit. The value saturates
// far outside the 32-bit range so range checks stay meaningful.
bool scan_decimal(const char*& p, std::int64_t& value);

// "%x" (max_digits 0) or "%2x" (max_digits 2): white space, then hex digits;
// the unbounded form also takes an optional sign. Saturates at 0xFFFFFFFF.
bool scan_hex(const char*& p, int max_digits, std::uint32_t& value);

// Matches one literal character.
bool scan_char(const char*& p, char c);

}  // namespace lus
