/*
 * Turns what a user writes as poll targets into a bounded list of single addresses and host names
 * without duplicates. Text from the command line or from add_lines enters through add, which sends
 * anything with a '/' to add_range and checks the rest by its form. Both paths end in add_one,
 * which drops repeats and enforces the limit. The first refusal stops the work with a sentence,
 * and targets added before it stay in the list.
 */
#include "poll_targets.h"

#include <cctype>
#include <cstdint>

#include "option_limits.h"
#include "printer_address.h"

namespace zil_tool {

namespace {

// A decimal number of at most `max`, without sign or leading zeros (a
// leading zero reads as octal to some parsers: better refused than guessed).
bool strict_number(const std::string& text, std::uint32_t max, std::uint32_t* out) {
    // Ten digits hold any 32-bit number, and the length limit keeps `value` far from overflowing
    // its 64 bits before it is compared with `max`.
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0')) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (value > max) return false;
    *out = static_cast<std::uint32_t>(value);
    return true;
}

// "a.b.c.d" with four decimal parts.
bool dotted_quad(const std::string& text, std::uint32_t* out) {
    std::uint32_t value = 0;
    std::size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        // The fourth part takes all the remaining text, so in "1.2.3.4.5" it is "4.5", which
        // strict_number refuses.
        const std::size_t dot = part < 3 ? text.find('.', start) : text.size();
        if (dot == std::string::npos) return false;
        std::uint32_t byte = 0;
        if (!strict_number(text.substr(start, dot - start), 255, &byte)) return false;
        value = value << 8 | byte;
        start = dot + 1;
    }
    *out = value;
    return true;
}

std::string dotted_text(std::uint32_t address) {
    return std::to_string(address >> 24) + "." + std::to_string(address >> 16 & 0xFF) + "." +
           std::to_string(address >> 8 & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

bool TargetList::add(const std::string& text, std::string* sentence) {
    // Neither an address nor a host name contains '/', so it alone marks a range. This comes
    // before the length check, which is meant for single targets.
    if (text.find('/') != std::string::npos) return add_range(text, sentence);
    if (text.empty() || text.size() > kMaxAddress) {
        *sentence = "a printer address must be 1 to " + std::to_string(kMaxAddress) + " characters";
        return false;
    }
    switch (address_form(text)) {
    case AddressForm::NotAnAddress:
        *sentence = quoted(text) + " is not an address, a host name or an IPv4 range like 10.1.2.0/24";
        return false;
    case AddressForm::HostAndPort:
        *sentence = quoted(text) + " names a port: give the address alone, the printer is always reached on port 161";
        return false;
    default: break;
    }
    std::uint32_t address = 0;
    return add_one(dotted_quad(text, &address) ? dotted_text(address) : text, sentence);
}

bool TargetList::add_range(const std::string& text, std::string* sentence) {
    if (text.find(':') != std::string::npos) {
        *sentence = quoted(text) + " is an IPv6 range: only IPv4 ranges can be polled; give IPv6 printers one by one";
        return false;
    }
    const std::size_t slash = text.find('/');
    std::uint32_t network = 0;
    std::uint32_t bits = 0;
    if (!dotted_quad(text.substr(0, slash), &network) || !strict_number(text.substr(slash + 1), 32, &bits)) {
        *sentence = quoted(text) + " is not an IPv4 range in CIDR form like 10.1.2.0/24";
        return false;
    }
    // A shift by 32 is undefined for a 32-bit value, so /0 has its own case. For /24 the mask is
    // (1 << 8) - 1 = 255.
    const std::uint32_t host_mask = bits == 0 ? 0xFFFFFFFFu : (std::uint32_t{1} << (32 - bits)) - 1;
    if ((network & host_mask) != 0) {
        *sentence = quoted(text) + " has bits set past its prefix: the range is " +
                    dotted_text(network & ~host_mask) + "/" + std::to_string(bits);
        return false;
    }
    // Network and broadcast addresses are no printers, except in /31 (a
    // point-to-point pair) and /32.
    std::uint64_t first = network;
    std::uint64_t last = std::uint64_t{network} + host_mask;
    if (bits < 31) {
        ++first;
        --last;
    }
    const std::uint64_t count = last - first + 1;
    // Refuses an oversized range before any of it is added. The limit on the whole list is kept by
    // add_one.
    if (count > max_targets_) {
        *sentence = quoted(text) + " holds " + std::to_string(count) + " addresses, more than --max-targets allows (" +
                    std::to_string(max_targets_) + "): give a smaller range or raise --max-targets";
        return false;
    }
    for (std::uint64_t a = first; a <= last; ++a) {
        if (!add_one(dotted_text(static_cast<std::uint32_t>(a)), sentence)) return false;
    }
    return true;
}

bool TargetList::add_one(std::string target, std::string* sentence) {
    // Host names are the same in any case.
    if (!seen_.insert(lower(target)).second) return true;
    // Tested after the duplicate check, so naming a known target again succeeds even when the list
    // is full.
    if (targets_.size() >= max_targets_) {
        *sentence = "the targets come to more than --max-targets allows (" + std::to_string(max_targets_) +
                    "): give fewer or raise --max-targets";
        return false;
    }
    targets_.push_back(std::move(target));
    return true;
}

bool TargetList::add_lines(std::istream& in, const std::string& source, std::string* sentence) {
    std::string line;
    for (std::size_t number = 1; std::getline(in, line); ++number) {
        // Without a '#', find returns npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        // '\r' counts as blank, so files with Windows line ends work.
        const std::size_t begin = line.find_first_not_of(" \t\r");
        if (begin == std::string::npos) continue;
        const std::string target = line.substr(begin, line.find_last_not_of(" \t\r") - begin + 1);
        std::string why;
        if (!add(target, &why)) {
            *sentence = source + " line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    // getline ends the loop both at the end of the input and on a read error; only bad() tells the
    // error apart.
    if (in.bad()) {
        *sentence = "cannot read " + source;
        return false;
    }
    return true;
}

}  // namespace zil_tool
