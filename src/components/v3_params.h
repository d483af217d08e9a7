// SNMPv3 parameters that a caller hands to a request component.
#pragma once

#include <cstdint>

#ifndef LUC_V3_PARAMS_DEFINED
#define LUC_V3_PARAMS_DEFINED
// SNMPv3 parameters handed to a request component. The texts are borrowed.
struct LucV3Params {
    const char* user_name;
    std::int32_t security_level;
    std::int32_t auth_protocol;
    std::int32_t priv_protocol;
    const char* auth_pass_phrase;
    const char* priv_pass_phrase;
    const char* context_name;
};
#endif
