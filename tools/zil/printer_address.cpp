/*
 * Classifies a printer address by its form and turns it into the address and protocol the library
 * is given. address_form tells numeric addresses, IPX, host names and host-with-port texts apart
 * without looking up a name. PrinterTarget uses it to refuse a text, accept it at once, or mark it
 * for look_up, which asks the resolver. choose_destination runs these steps in order and returns
 * either a destination or a sentence with an exit code.
 */
#include "printer_address.h"

#include <cctype>
#include <vector>

#include "text_form.h"

// The platform's resolver: getaddrinfo and getnameinfo exist on both systems;
// only the headers and the socket library's start differ.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <sys/socket.h>
#endif

namespace zil_tool {

namespace {

struct Resolved {
    int family;
    std::string text;  // numeric, with a zone for scoped IPv6 addresses
};

#ifdef _WIN32
class ResolverScope {
public:
    // Winsock must be started before getaddrinfo can be used, and each successful start needs its
    // own WSACleanup, hence the flag.
    ResolverScope() { ok_ = ::WSAStartup(MAKEWORD(2, 2), &data_) == 0; }
    ~ResolverScope() {
        if (ok_) ::WSACleanup();
    }
    ResolverScope(const ResolverScope&) = delete;
    ResolverScope& operator=(const ResolverScope&) = delete;

private:
    WSADATA data_{};
    bool ok_ = false;
};
#else
struct ResolverScope {};
#endif

// Every address of `text` in the resolver's order; `numeric_only` reads
// numeric texts only (no name is looked up), as the library does.
std::vector<Resolved> resolve(const std::string& text, bool numeric_only) {
    // Declared first so that it is destroyed last, after the resolver calls on every return path.
    [[maybe_unused]] const ResolverScope scope;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps the resolver from listing the same address once for each type.
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = numeric_only ? (AI_PASSIVE | AI_NUMERICHOST) : 0;
    addrinfo* list = nullptr;
    std::vector<Resolved> out;
    // An empty result stands for any failure: a text that is not numeric and a name that is
    // unknown look the same to the caller.
    if (::getaddrinfo(text.c_str(), nullptr, &hints, &list) != 0) return out;
    for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
        if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
        char host[1025];
        // NI_NUMERICHOST writes the address as digits without a reverse lookup. An entry that
        // cannot be written this way is left out.
        if (::getnameinfo(a->ai_addr, static_cast<socklen_t>(a->ai_addrlen), host, sizeof host, nullptr, 0,
                          NI_NUMERICHOST) == 0)
            out.push_back({a->ai_family, host});
    }
    ::freeaddrinfo(list);
    return out;
}

bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_ipx(const std::string& t) {
    // 8 digits, the colon and 12 digits make 21 characters, with the colon at index 8.
    if (t.size() != 21 || t[8] != ':') return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (i != 8 && !is_hex(t[i])) return false;
    }
    return true;
}

// RFC 1123 labels, '_' tolerated as hosts files have it; a last label of
// digits only is a mistyped IPv4 address, not a name.
bool is_host_name(const std::string& t) {
    std::string name = t;
    // One trailing dot marks a fully qualified name and does not count towards the length. A
    // second one leaves an empty label, which is refused below.
    if (!name.empty() && name.back() == '.') name.pop_back();
    if (name.empty() || name.size() > 253) return false;
    std::size_t start = 0;
    bool last_all_digits = true;
    // `<=` lets an empty last label be seen: for "a." start becomes 2, equal to the size, and the
    // length of 0 refuses it.
    while (start <= name.size()) {
        std::size_t end = name.find('.', start);
        if (end == std::string::npos) end = name.size();
        const std::size_t length = end - start;
        if (length == 0 || length > 63 || name[start] == '-' || name[end - 1] == '-') return false;
        // Reset for each label, so only the last one decides: "5.printer" is a name, "printer.5"
        // is not.
        last_all_digits = true;
        for (std::size_t i = start; i < end; ++i) {
            const char c = name[i];
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
            if (!is_digit(c)) last_all_digits = false;
        }
        start = end + 1;
    }
    return !last_all_digits;
}

// Looks at the shape only. 99999 passes too, which is enough because a text with a port is refused
// whatever its number.
bool is_port(const std::string& t) {
    if (t.empty() || t.size() > 5) return false;
    for (char c : t) {
        if (!is_digit(c)) return false;
    }
    return true;
}

AddressForm numeric_form(const std::string& text) {
    const std::vector<Resolved> found = resolve(text, true);
    if (found.empty()) return AddressForm::NotAnAddress;
    return found.front().family == AF_INET ? AddressForm::Ipv4 : AddressForm::Ipv6;
}

std::string quoted(const std::string& text) { return "\"" + display_text(text.c_str(), text.size() + 1) + "\""; }

const char* protocol_word(std::int32_t protocol) {
    switch (protocol) {
    case kProtocolUdp6: return "udp6";
    case kProtocolIpx: return "ipx";
    default: return "udp";
    }
}

}  // namespace

AddressForm address_form(const std::string& text) {
    // Recognized by shape alone, because resolve keeps only IPv4 and IPv6 results.
    if (is_ipx(text)) return AddressForm::Ipx;
    // Must come before the search for a port: a bare IPv6 address can end in ":161", and those
    // digits belong to the address.
    const AddressForm numeric = numeric_form(text);
    if (numeric != AddressForm::NotAnAddress) return numeric;
    const std::size_t colon = text.rfind(':');
    if (colon != std::string::npos && is_port(text.substr(colon + 1))) {
        const std::string host = text.substr(0, colon);
        // An IPv6 address needs brackets to carry a port; the test below turns down any host part
        // that still contains a colon.
        if (host.size() > 2 && host.front() == '[' && host.back() == ']' &&
            numeric_form(host.substr(1, host.size() - 2)) == AddressForm::Ipv6)
            return AddressForm::HostAndPort;
        if (host.find(':') == std::string::npos && (numeric_form(host) == AddressForm::Ipv4 || is_host_name(host)))
            return AddressForm::HostAndPort;
    }
    return is_host_name(text) ? AddressForm::HostName : AddressForm::NotAnAddress;
}

// Settles whatever the text alone can decide. Only a host name is left open, with needs_lookup_
// set and the destination not yet filled, so construction never waits for a name lookup.
PrinterTarget::PrinterTarget(const std::string& text, std::int32_t protocol, bool protocol_given)
    : text_(text), protocol_(protocol), protocol_given_(protocol_given) {
    const AddressForm form = address_form(text);
    std::int32_t wanted = kProtocolUdp;
    switch (form) {
    case AddressForm::NotAnAddress:
        refuse(quoted(text) + " is not an address: give an IPv4 or IPv6 address, a host name, or an IPX address "
                              "(8 hexadecimal digits, ':', 12 hexadecimal digits)");
        return;
    case AddressForm::HostAndPort:
        refuse(quoted(text) + " names a port: give the address alone, the printer is always reached on port 161");
        return;
    case AddressForm::Ipv4: wanted = kProtocolUdp; break;
    case AddressForm::Ipv6: wanted = kProtocolUdp6; break;
    case AddressForm::Ipx: wanted = kProtocolIpx; break;
    case AddressForm::HostName:
        if (protocol_given && protocol == kProtocolIpx)
            refuse("IPX needs an IPX address (8 hexadecimal digits, ':', 12 hexadecimal digits), not the host name " +
                   quoted(text));
        else
            needs_lookup_ = true;
        return;
    }
    // Without --protocol the form of the address picks the protocol; with it, the two have to
    // agree.
    if (protocol_given && protocol != wanted) {
        refuse(quoted(text) + " is " +
               (wanted == kProtocolUdp6 ? "an IPv6" : wanted == kProtocolIpx ? "an IPX" : "an IPv4") +
               " address, not one for --protocol " + protocol_word(protocol) +
               ": leave --protocol out or give --protocol " + protocol_word(wanted));
        return;
    }
    destination_.address = text;
    destination_.protocol = wanted;
}

void PrinterTarget::refuse(std::string sentence, int code) {
    sentence_ = std::move(sentence);
    code_ = code;
}

void PrinterTarget::look_up() {
    // Does nothing for a numeric address or a refused text, and nothing on a second call, so
    // callers need not know which case they have.
    if (!needs_lookup_) return;
    needs_lookup_ = false;
    const std::vector<Resolved> found = resolve(text_, false);
    if (found.empty()) {
        refuse("the host name " + quoted(text_) + " does not resolve to an address", kExitFailure);
        return;
    }
    const Resolved* v4 = nullptr;
    const Resolved* v6 = nullptr;
    for (const Resolved& r : found) {
        // Keeps the first address of each family, which respects the resolver's order within it.
        // The pointers refer into `found`, which is not changed afterwards.
        if (r.family == AF_INET && v4 == nullptr) v4 = &r;
        if (r.family == AF_INET6 && v6 == nullptr) v6 = &r;
    }
    // IPv4 wins when no protocol was given, even if the resolver lists IPv6 first; IPv6 is then
    // used only for a name without any IPv4 address.
    const bool want_v6 = protocol_given_ ? protocol_ == kProtocolUdp6 : v4 == nullptr;
    const Resolved* chosen = want_v6 ? v6 : v4;
    // Happens only with a given protocol: without one, `found` holds at least one address and the
    // choice follows the family that is there.
    if (chosen == nullptr) {
        refuse("the host name " + quoted(text_) + " has no " + (want_v6 ? "IPv6" : "IPv4") + " address",
               kExitFailure);
        return;
    }
    destination_.address = chosen->text;
    destination_.protocol = want_v6 ? kProtocolUdp6 : kProtocolUdp;
}

// On failure only `sentence` is written and `out` stays as it was; on success it is the other way
// round.
int choose_destination(const std::string& text, std::int32_t protocol, bool protocol_given, Destination* out,
                       std::string* sentence) {
    PrinterTarget target(text, protocol, protocol_given);
    target.look_up();
    if (target.code() != kExitOk) {
        *sentence = target.sentence();
        return target.code();
    }
    *out = target.destination();
    return kExitOk;
}

}  // namespace zil_tool
