/*
 * Turns connection settings into the endpoint that each request takes, either checked by init from
 * the caller's arguments or gathered by CZilOptionAccess from an option object's separate fields.
 */
#include "device/device_endpoint.h"

#include <cstring>

#include "device/device_request.h"
#include "device/text_copy.h"
#include "framework/status.h"
#include "zil_options.h"

std::int32_t CZilDeviceEndpoint::init(std::int32_t protocol, const char* address, IZilPluginUSM* usm,
                                      std::int32_t timeout, std::int32_t retries, std::uint32_t max_message_size,
                                      CLusV3Cache* v3_cache, CLusSocketHolder* sockets) {
    if (address == nullptr || usm == nullptr) return luc::kInvalidArg;
    // A cut address would name another device: refuse what does not fit.
    if (std::strlen(address) >= sizeof m_address) return luc::kInvalidArg;
    // Built as a local and stored last, so a refused protocol leaves the object unchanged. Its
    // address stays unset because with() supplies it.
    LucEndpoint e;
    if (!zil_agent_port(protocol, &e.port)) return luc::kInvalidArg;
    e.transport = static_cast<ILucNetworkAddress::EProtocol>(protocol);
    e.timeout = timeout;
    e.retries = retries;
    e.max_message_size = max_message_size;
    e.v3_cache = v3_cache;
    e.sockets = sockets;
    zil_read_usm(usm, &e);
    zil_copy_text(m_address, address);
    m_endpoint = e;
    return luc::kOk;
}

// The address and community in the result point into `o`, so the option object must outlive the
// request. No checks are repeated here; Init has made them.
LucEndpoint CZilOptionAccess::endpoint(const CZilDevCommOption& o) {
    LucEndpoint e;
    e.address = o.m_address;
    e.transport = static_cast<ILucNetworkAddress::EProtocol>(o.m_protocol);
    e.port = o.m_port;
    e.version = o.m_version;
    e.community = o.m_community_set ? o.m_community : nullptr;
    e.v3 = o.m_v3_params;
    e.timeout = static_cast<std::int32_t>(o.m_timeout);
    e.retries = static_cast<std::int32_t>(o.m_retries);
    e.max_message_size = o.m_max_message_size;
    return e;
}
