// The connection data of one device as the option classes and the status
// object keep it: checked and stored by init(), handed to the request helpers
// by connection().
#pragma once

#include <cstdint>

#include "components/v3_params.h"
#include "device/device_request.h"

class CLusV3Cache;
class IZilPluginUSM;

struct SZilEndpoint {
    std::int32_t protocol = 0;
    char address[64] = {};
    std::uint16_t port = 0;
    std::int32_t timeout = 0;
    std::int32_t retries = 0;
    std::uint32_t max_message_size = 0;
    std::int32_t version = 0;
    LucV3Params v3_params = {};
    // The SNMPv3 cache of the handle that opened the device, or null.
    CLusV3Cache* v3_cache = nullptr;

    // The request helpers' view; `community` null: the default "public".
    SZilConnection connection(const char* community) const;
};

// The Init of the option classes and the status object (no traffic): fills
// `out`, or leaves it as it was with -2 for a null pointer, an address that
// does not fit or a protocol other than 1, 2, 4.
std::int32_t zil_init_endpoint(std::int32_t protocol, const char* address, IZilPluginUSM* usm, std::int32_t timeout,
                               std::int32_t retries, std::uint32_t max_message_size, SZilEndpoint* out);
