// Printer addresses as a user writes them. The library reads numeric IPv4 and
// IPv6 texts (IPv6 with a zone) and IPX texts only, and answers anything else
// with codes that name other faults; the tool checks the text first with the
// same rules, resolves host names itself and picks the protocol from the form.
#pragma once

#include <cstdint>
#include <string>

#include "exit_codes.h"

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

// A printer operand read once: where the library should send for it, or the
// sentence why not. Reading looks at the form only and never waits: a numeric
// or IPX text is the destination as it is, a text that cannot name a printer
// (or not one for --protocol) is refused. A host name waits for look_up(),
// which asks the resolver (its first IPv4 address, or its first IPv6 address
// with udp6 or when it has no IPv4 address) and may take its time, so a
// caller can read a target early and look it up where waiting is allowed.
// `protocol_given` says whether `protocol` came from --protocol; otherwise
// the form decides.
class PrinterTarget {
public:
    PrinterTarget(const std::string& text, std::int32_t protocol, bool protocol_given);

    // Looks a host name up, once; the other forms are settled when read.
    void look_up();

    // A host name that look_up() has not resolved yet.
    bool needs_lookup() const { return needs_lookup_; }
    // An exit code of the tool: kExitOk with destination() (once a host name
    // is looked up), else kExitUsage (refused when read) or kExitFailure (the
    // name does not resolve) with sentence().
    int code() const { return code_; }
    const Destination& destination() const { return destination_; }
    const std::string& sentence() const { return sentence_; }

private:
    void refuse(std::string sentence, int code = kExitUsage);

    std::string text_;
    std::int32_t protocol_;
    bool protocol_given_;
    bool needs_lookup_ = false;
    int code_ = kExitOk;
    Destination destination_;
    std::string sentence_;
};

// The operand `text` read and looked up at once. Returns the target's code:
// 0 with `out` filled, else 1 (the name does not resolve) or 2 (usage) with
// a sentence.
int choose_destination(const std::string& text, std::int32_t protocol, bool protocol_given, Destination* out,
                       std::string* sentence);

}  // namespace zil_tool
