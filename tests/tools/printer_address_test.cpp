// The tool's address check: the forms the library reads, and the protocol
// taken from the form or refused. Only numeric texts and "localhost" here;
// other names are resolved in the tool tests' own namespace (tool_run_test).
#include "printer_address.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zil_tool::AddressForm;
using zil_tool::Destination;

TEST(PrinterAddress, FormsReadWithTheLibrarysRules) {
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
    struct Case {
        const char* text;
        std::int32_t protocol;
        bool given;
        int exit_code;
        std::int32_t chosen;       // with exit code 0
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
        d.address = "untouched";
        std::string sentence;
        EXPECT_EQ(zil_tool::choose_destination(c.text, c.protocol, c.given, &d, &sentence), c.exit_code);
        if (c.exit_code == 0) {
            EXPECT_EQ(d.protocol, c.chosen);
            EXPECT_EQ(d.address, c.address);
            EXPECT_EQ(sentence, "");
        } else {
            EXPECT_EQ(d.address, "untouched");
            EXPECT_NE(sentence.find(c.sentence), std::string::npos) << sentence;
        }
    }
}

}  // namespace
