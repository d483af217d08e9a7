// Printer addresses as a user writes them. The library reads numeric IPv4 and
// IPv6 texts (IPv6 with a zone) and IPX texts only, and answers anything else
// with codes that name other faults; the tool checks the text first with the
// same rules, resolves host names itself and picks the protocol from the form.
#pragma once

#include <cstdint>
#include <string>

namespace zil_tool {

enum class AddressForm {
    Ipv4,          // numeric, as the platform's numeric parser reads it
    Ipv6,          // numeric, with or without a zone
    Ipx,           // 8 hexadecimal digits, ':', 12 hexadecimal digits
    HostName,      // letters, digits, '-' and '_' in dot-separated labels
    HostAndPort,   // "host:port" or "[ipv6]:port"
    NotAnAddress,
};

// The form of `text`. Never looks a name up.
AddressForm address_form(const std::string& text);

// The caller protocol numbers of the library.
enum : std::int32_t { kProtocolUdp = 1, kProtocolIpx = 2, kProtocolUdp6 = 5 };

struct Destination {
    std::string address;             // the text the library gets
    std::int32_t protocol = kProtocolUdp;
};

// Where the library should send for the operand `text`: a numeric text as it
// is, a host name resolved (its first IPv4 address, or its first IPv6 address
// with udp6 or when it has no IPv4 address). `protocol_given` says whether
// `protocol` came from --protocol; otherwise the form decides. Returns an
// exit code of the tool: 0 with `out` filled, else 1 (the name does not
// resolve) or 2 (usage) with a sentence.
int choose_destination(const std::string& text, std::int32_t protocol, bool protocol_given, Destination* out,
                       std::string* sentence);

}  // namespace zil_tool
