// The tool's address check: the forms the library reads, and the protocol
// taken from the form or refused. Only numeric texts and "localhost" here;
// other names are resolved in the tool tests' own namespace (tool_run_test).
#include "printer_address.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zil_tool::AddressForm;
using zil_tool::Destination;

// Sorts texts by their form alone, so a well-formed name counts as a host name whether or not it
// exists.
TEST(PrinterAddress, FormsReadWithTheLibrarysRules) {
    // The rows lie close to the borders between forms. An IPX address is 8 hex digits, a colon and
    // 12 hex digits in either case, so 11 after the colon is refused. Text of digits and dots that
    // is no IPv4 address is not taken for a name. Brackets are accepted only together with a port.
    struct Case {
        const char* text;
        AddressForm form;
    } cases[] = {
        {"127.0.0.2", AddressForm::Ipv4},
        {"255.255.255.255", AddressForm::Ipv4},
        {"::1", AddressForm::Ipv6},
        {"ff02::1", AddressForm::Ipv6},
        {"fe80::1%1", AddressForm::Ipv6},  // with a zone
        {"0000000a:001122334455", AddressForm::Ipx},
        {"0000000A:00112233445A", AddressForm::Ipx},
        {"localhost", AddressForm::HostName},
        {"printer-1.example.invalid", AddressForm::HostName},
        {"lab_printer", AddressForm::HostName},
        {"not-an-address", AddressForm::HostName},  // a name, until the resolver says otherwise
        {"127.0.0.1:161", AddressForm::HostAndPort},
        {"localhost:161", AddressForm::HostAndPort},
        {"[::1]:161", AddressForm::HostAndPort},
        {"256.1.1.1", AddressForm::NotAnAddress},  // digits only: a mistyped IPv4 address
        {"1.2.3.4.5", AddressForm::NotAnAddress},
        {"not an address", AddressForm::NotAnAddress},
        {"-printer", AddressForm::NotAnAddress},
        {"printer..local", AddressForm::NotAnAddress},
        {"0000000a:00112233445", AddressForm::NotAnAddress},  // one IPX digit short
        {"0000000g:001122334455", AddressForm::NotAnAddress},
        {"[::1]", AddressForm::NotAnAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zil_tool::address_form(c.text), c.form);
    }
}

TEST(PrinterAddress, ProtocolFromTheFormUnlessGiven) {
    using zil_tool::kProtocolIpx;
    using zil_tool::kProtocolUdp;
    using zil_tool::kProtocolUdp6;
    // Protocol and given belong together. When given is false, the protocol is a default that the
    // form may replace: ::1 with udp ends as udp6. When it is true, the protocol is a demand, and
    // the same ::1 with udp is refused with exit code 2.
    struct Case {
        const char* text;
        std::int32_t protocol;
        bool given;
        int exit_code;
        std::int32_t chosen;       // with exit code 0
        // The address after any lookup, so localhost is expected as 127.0.0.1.
        const char* address;       // with exit code 0
        const char* sentence;      // a part of it, otherwise
    } cases[] = {
        {"127.0.0.2", kProtocolUdp, false, 0, kProtocolUdp, "127.0.0.2", nullptr},
        {"::1", kProtocolUdp, false, 0, kProtocolUdp6, "::1", nullptr},
        {"fe80::1%1", kProtocolUdp, false, 0, kProtocolUdp6, "fe80::1%1", nullptr},
        {"0000000a:001122334455", kProtocolUdp, false, 0, kProtocolIpx, "0000000a:001122334455", nullptr},
        {"::1", kProtocolUdp6, true, 0, kProtocolUdp6, "::1", nullptr},
        {"localhost", kProtocolUdp, false, 0, kProtocolUdp, "127.0.0.1", nullptr},
        {"::1", kProtocolUdp, true, 2, 0, nullptr,
         "\"::1\" is an IPv6 address, not one for --protocol udp: leave --protocol out or give --protocol udp6"},
        {"127.0.0.2", kProtocolUdp6, true, 2, 0, nullptr, "\"127.0.0.2\" is an IPv4 address"},
        {"127.0.0.2", kProtocolIpx, true, 2, 0, nullptr, "not one for --protocol ipx"},
        {"0000000a:001122334455", kProtocolUdp, true, 2, 0, nullptr, "is an IPX address"},
        {"localhost", kProtocolIpx, true, 2, 0, nullptr, "IPX needs an IPX address"},
        {"256.1.1.1", kProtocolUdp, false, 2, 0, nullptr, "\"256.1.1.1\" is not an address: give"},
        {"not an address", kProtocolUdp, false, 2, 0, nullptr, "is not an address"},
        {"a\x01", kProtocolUdp, false, 2, 0, nullptr, "\"a\\x01\" is not an address"},
        {"127.0.0.1:161", kProtocolUdp, false, 2, 0, nullptr,
         "\"127.0.0.1:161\" names a port: give the address alone, the printer is always reached on port 161"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Destination d;
        // A marker that shows whether a refusal wrote to the destination.
        d.address = "untouched";
        std::string sentence;
        EXPECT_EQ(zil_tool::choose_destination(c.text, c.protocol, c.given, &d, &sentence), c.exit_code);
        // The branch also guards the table's null pointers: refused rows have no address, accepted
        // rows have no sentence, and neither null may reach a string comparison or find().
        if (c.exit_code == 0) {
            EXPECT_EQ(d.protocol, c.chosen);
            EXPECT_EQ(d.address, c.address);
            EXPECT_EQ(sentence, "");
        } else {
            // A refusal must leave the caller's destination as it was, not half filled in.
            EXPECT_EQ(d.address, "untouched");
            EXPECT_NE(sentence.find(c.sentence), std::string::npos) << sentence;
        }
    }
}

// Read once: numeric texts and refusals are settled without the resolver, a
// host name waits for look_up(); what a target settles to is what
// choose_destination answers.
TEST(PrinterAddress, TargetReadOnceThenLookedUp) {
    using zil_tool::kExitOk;
    using zil_tool::kExitUsage;
    using zil_tool::kProtocolIpx;
    using zil_tool::kProtocolUdp;
    using zil_tool::kProtocolUdp6;
    using zil_tool::PrinterTarget;
    // Expected state straight after construction, before any lookup.
    struct Case {
        const char* text;
        std::int32_t protocol;
        bool given;
        // True only for a host name that is still acceptable. localhost with a demanded IPX
        // protocol is already refused while reading, so there is nothing left to look up.
        bool needs_lookup;    // after reading
        // A name still waiting for its lookup has kExitOk too, with an empty address. The code
        // alone therefore does not say that the destination is ready; needs_lookup() has to be
        // false as well.
        int code;             // after reading
        const char* address;  // after reading, with code 0
    } cases[] = {
        {"127.0.0.2", kProtocolUdp, false, false, kExitOk, "127.0.0.2"},
        {"fe80::1%1", kProtocolUdp, false, false, kExitOk, "fe80::1%1"},
        {"0000000a:001122334455", kProtocolUdp, false, false, kExitOk, "0000000a:001122334455"},
        {"localhost", kProtocolUdp, false, true, kExitOk, ""},
        {"printer-1.example.invalid", kProtocolUdp, false, true, kExitOk, ""},  // never asked for here
        {"localhost", kProtocolIpx, true, false, kExitUsage, nullptr},
        {"::1", kProtocolUdp, true, false, kExitUsage, nullptr},
        {"256.1.1.1", kProtocolUdp, false, false, kExitUsage, nullptr},
        {"127.0.0.1:161", kProtocolUdp, false, false, kExitUsage, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PrinterTarget read(c.text, c.protocol, c.given);
        EXPECT_EQ(read.needs_lookup(), c.needs_lookup);
        EXPECT_EQ(read.code(), c.code);
        if (c.code == kExitOk) {
            EXPECT_EQ(read.destination().address, c.address);
            EXPECT_EQ(read.sentence(), "");
        } else {
            // A target refused while reading holds no address that could be used by mistake.
            EXPECT_EQ(read.destination().address, "");
        }
        // A name is asked for only where this test may: localhost.
        if (c.needs_lookup && std::string(c.text) != "localhost") continue;

        // Settled, it answers as choose_destination; a second look_up()
        // changes nothing.
        PrinterTarget settled = read;
        // The lookup works on a copy, so read keeps its state from before and can be compared at
        // the end of the loop.
        settled.look_up();
        settled.look_up();
        Destination chosen;
        std::string sentence;
        // Both ways to a destination must agree on code, sentence, address and protocol. The rules
        // can therefore not be changed in one of them alone without failing here.
        EXPECT_EQ(settled.code(), zil_tool::choose_destination(c.text, c.protocol, c.given, &chosen, &sentence));
        EXPECT_FALSE(settled.needs_lookup());
        EXPECT_EQ(settled.sentence(), sentence);
        // Address and protocol are compared only on success, since a refused target has no
        // destination to speak of.
        if (settled.code() == kExitOk) {
            EXPECT_EQ(settled.destination().address, chosen.address);
            EXPECT_EQ(settled.destination().protocol, chosen.protocol);
        }
        // For a text settled while reading, look_up() must do nothing: an accepted address stays
        // accepted and a refusal stays a refusal.
        if (!c.needs_lookup) {
            EXPECT_EQ(settled.code(), read.code());
        }
    }
    // The loop compares two answers with each other and would pass if both were wrong in the same
    // way. These checks pin the actual values.
    PrinterTarget local("localhost", kProtocolUdp, false);
    local.look_up();
    EXPECT_EQ(local.destination().address, "127.0.0.1");
    EXPECT_EQ(local.destination().protocol, kProtocolUdp);
    // A demanded protocol that fits the form is kept, here without any lookup.
    EXPECT_EQ(PrinterTarget("::1", kProtocolUdp6, true).destination().protocol, kProtocolUdp6);
}

}  // namespace
