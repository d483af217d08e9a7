// A peer or local end point: transport protocol, address text and 16-bit port.
// The text is the only stored form; the datagram socket converts it when it
// sends or binds. Created by the factories below, destroyed by release().
#pragma once

#include <cstdint>

#include "framework/byte_string.h"
#include "framework/status.h"

class ILucNetworkAddress {
public:
    enum EProtocol : std::int32_t {
        PROTOCOL_NONE = 0,
        PROTOCOL_UDP = 1,   // UDP over IPv4
        PROTOCOL_IPX = 2,
        PROTOCOL_UDP6 = 4,  // UDP over IPv6
    };

    // Frees the text and the object.
    virtual void release() = 0;
    // Recognises the protocol of the text; -2 when it conflicts with a
    // protocol already set (nothing changes). A-F are stored lower case.
    virtual std::int32_t set_address(const char* text) = 0;
    // Stores the text unchecked; protocol 0 / port 0 keep the current value.
    virtual std::int32_t set(const char* text, EProtocol protocol, std::uint16_t port) = 0;
    // The text itself, lent (never null; empty until first set).
    virtual const CLucByteString* get_address_buffer() const = 0;
    // Copies the text into *text, and protocol and port where not null.
    virtual std::int32_t get(CLucByteString* text, EProtocol* protocol, std::uint16_t* port) const = 0;
    virtual std::int32_t set_protocol(EProtocol protocol) = 0;
    virtual std::int32_t set_port(std::uint16_t port) = 0;
    virtual EProtocol get_protocol() const = 0;
    virtual std::uint16_t get_port() const = 0;
    // Same canonical text and protocol; a port 0 on `other` matches any port.
    virtual bool equals(const ILucNetworkAddress* other) const = 0;
    // A new address with the same text, protocol and port (-2 on failure).
    virtual std::int32_t clone(ILucNetworkAddress** out) const = 0;
    // Whether the address service recognises a protocol for the text.
    virtual bool is_valid() const = 0;
    // Replaces the text with its canonical text; unchanged on failure.
    virtual std::int32_t normalize() = 0;
    // The characters of the text, or null when the text is empty.
    virtual const char* get_address_text() const = 0;

protected:
    ~ILucNetworkAddress() = default;
};

// An address with no text, protocol 0 and port 0. Status 0, or -3 and null.
ILucNetworkAddress* luc_create_network_address(std::int32_t* status = nullptr);

// An address from text and port; the protocol is recognised from the text.
// Recognition failure: null and its status. Otherwise the address is returned
// with the status of storing the text.
ILucNetworkAddress* luc_create_network_address_from_text(const char* text, std::uint16_t port,
                                                         std::int32_t* status = nullptr);

