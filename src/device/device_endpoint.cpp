#include "device/device_endpoint.h"

#include <cstring>

#include "device/text_copy.h"
#include "framework/status.h"

std::int32_t zil_init_endpoint(std::int32_t protocol, const char* address, IZilPluginUSM* usm, std::int32_t timeout,
                               std::int32_t retries, std::uint32_t max_message_size, SZilEndpoint* out) {
    if (address == nullptr || usm == nullptr) return luc::kInvalidArg;
    SZilEndpoint e;
    // A cut address would name another device: refuse what does not fit.
    if (std::strlen(address) >= sizeof e.address) return luc::kInvalidArg;
    if (!zil_agent_port(protocol, &e.port)) return luc::kInvalidArg;
    zil_copy_text(e.address, address);
    e.protocol = protocol;
    e.timeout = timeout;
    e.retries = retries;
    e.max_message_size = max_message_size;
    zil_read_usm(usm, &e.version, &e.v3_params);
    *out = e;
    return luc::kOk;
}

SZilConnection SZilEndpoint::connection(const char* community) const {
    SZilConnection c = zil_make_connection(address, protocol, port, version, &v3_params, timeout, retries,
                                           max_message_size, community);
    c.v3_cache = v3_cache;
    return c;
}
