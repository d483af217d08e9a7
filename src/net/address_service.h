// Process-wide address service: recognises the protocol of an address text,
// gives its canonical numeric text and compares texts. Created once on first
// use: the IPv6-capable variant when the socket library offers the
// protocol-independent name functions, else the IPv4-only variant.
#pragma once

#include <cstdint>

#include "framework/byte_string.h"
#include "framework/status.h"  // luc::kResolverFailed
#include "net/network_address.h"

// Each returns -3 when the service cannot be created; null arguments give -2.
std::int32_t luc_address_parse(const char* text, CLucByteString* canonical);
std::int32_t luc_address_protocol(const char* text, ILucNetworkAddress::EProtocol* protocol);
std::int32_t luc_address_is_valid(const char* text, bool* valid);
std::int32_t luc_address_equal(const char* a, const char* b, bool* equal);

// The service itself; one of two variants, stateless once created.
class CLucAddressService {
public:
    virtual ~CLucAddressService() = default;
    virtual std::int32_t protocol(const char* text, ILucNetworkAddress::EProtocol* protocol) = 0;
    virtual std::int32_t parse(const char* text, CLucByteString* canonical) = 0;
    virtual bool supports_ipv6() const = 0;

    std::int32_t is_valid(const char* text, bool* valid);
    std::int32_t equal(const char* a, const char* b, bool* equal);
};

// The process-wide instance (null only when memory ran out).
CLucAddressService* luc_address_service();

// Variants on their own, for callers that must not depend on the singleton's
// choice (tests of both variants). Owned by the caller (delete).
CLucAddressService* luc_create_ipv4_address_service();
CLucAddressService* luc_create_ipv6_address_service();
