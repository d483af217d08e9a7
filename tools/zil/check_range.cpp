/*
 * Turns the text of a threshold range into bounds and flags, then tests readings against them.
 * Parsing fills a local range and copies it out only once the whole text has passed, so a rejected
 * text leaves the caller's range as it was. The given flag set here is what arms the later test.
 */
#include "check_range.h"

#include <cmath>
#include <cstdlib>

namespace zil_tool {

namespace {

// A whole decimal number, optionally signed and with a fraction; no
// exponents, hexadecimal, "inf" or "nan", which strtod would also take.
bool parse_number(const std::string& text, double* out) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') ++digits;
        else if (text[i] == '.' && !point) point = true;
        else return false;
    }
    // Refuses "", "-" and ".", which hold no digit; "5." and ".5" pass.
    if (digits == 0) return false;
    *out = std::strtod(text.c_str(), nullptr);
    // A very long run of digits overflows strtod to infinity, which is refused here.
    return std::isfinite(*out);
}

}  // namespace

bool parse_threshold_range(const std::string& text, ThresholdRange* out, std::string* sentence) {
    ThresholdRange r;
    r.given = true;
    r.text = text;
    std::string rest = text;
    if (!rest.empty() && rest[0] == '@') {
        r.inside = true;
        rest.erase(0, 1);
    }
    const std::size_t colon = rest.find(':');
    bool ok = !rest.empty();
    if (ok && colon == std::string::npos) {
        ok = parse_number(rest, &r.end);
    } else if (ok) {
        const std::string low = rest.substr(0, colon);
        const std::string high = rest.substr(colon + 1);
        if (low == "~") r.start_unbounded = true;
        else if (!low.empty()) ok = parse_number(low, &r.start);
        // ":" alone therefore means 0 and up. In "1:2:3" the high part is "2:3", which
        // parse_number refuses.
        if (high.empty()) r.end_unbounded = true;
        else ok = ok && parse_number(high, &r.end);
    }
    if (!ok) {
        *sentence = "\"" + text + "\" is not a threshold range: use N, N:, ~:N, N:M or @N:M";
        return false;
    }
    if (!r.start_unbounded && !r.end_unbounded && r.start > r.end) {
        *sentence = "the threshold range \"" + text + "\" ends below its start";
        return false;
    }
    *out = r;
    return true;
}

bool range_alerts(const ThresholdRange& range, double value) {
    if (!range.given) return false;
    const bool above_start = range.start_unbounded || value >= range.start;
    const bool below_end = range.end_unbounded || value <= range.end;
    const bool within = above_start && below_end;
    // The ends belong to the range: "10" stays quiet at 10 and alerts at 11 or -1, while "@10:20"
    // alerts at 10.
    return range.inside ? within : !within;
}

}  // namespace zil_tool
