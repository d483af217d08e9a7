// The endpoint of the device a status or option object was opened on: checked
// and kept by Init (no traffic), handed to the request helpers per request.
#pragma once

#include <cstdint>

#include "components/endpoint.h"

class CLusSocketHolder;
class CLusV3Cache;
class CZilDevCommOption;
class IZilPluginUSM;

class CZilDeviceEndpoint {
public:
    // Takes the address (copied), transport, the plug-in's version and SNMPv3
    // texts (lent by the plug-in), time-out, retries, message size, and the
    // handle's SNMPv3 cache and socket holder (or null). -2 for a null
    // pointer, an address that does not fit or a protocol other than 1, 2,
    // 4; the object keeps what it had then.
    std::int32_t init(std::int32_t protocol, const char* address, IZilPluginUSM* usm, std::int32_t timeout,
                      std::int32_t retries, std::uint32_t max_message_size, CLusV3Cache* v3_cache,
                      CLusSocketHolder* sockets);

    // The endpoint of one request; `community` null: the default "public".
    LucEndpoint with(const char* community) const {
        LucEndpoint e = m_endpoint;
        e.address = m_address;
        e.community = community;
        return e;
    }
    const char* address() const { return m_address; }
    ILucNetworkAddress::EProtocol transport() const { return m_endpoint.transport; }
    std::uint16_t port() const { return m_endpoint.port; }

private:
    char m_address[64] = {};
    LucEndpoint m_endpoint;  // its address is set per request: the object may be copied
};

// The option classes keep their connection data member by member (their
// layout is public); this reads them as an endpoint. An option object has no
// SNMPv3 cache or socket of its own (see CLusHandleScope).
struct CZilOptionAccess {
    static LucEndpoint endpoint(const CZilDevCommOption& option);
};
