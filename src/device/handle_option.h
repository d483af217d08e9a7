// The option object a handle makes for the device it opens: the exported
// class as it is, plus the handle's SNMPv3 cache. The cache pointer lives in
// this library-only class, outside the exported layout; objects that an
// application makes itself have none and send as before.
#pragma once

#include "zil_options.h"

class CLusV3Cache;

class CZilHandleOption final : public CZilMirrenHighOption {
public:
    CZilHandleOption() = default;

    // The handle's cache, which outlives this object; null for none.
    void set_v3_cache(CLusV3Cache* cache) { m_v3_cache = cache; }
    CLusV3Cache* v3_cache() const { return m_v3_cache; }

private:
    CLusV3Cache* m_v3_cache = nullptr;
};

// The SNMPv3 cache the requests of `option` use: the handle's for the object
// a handle made, null for any other.
inline CLusV3Cache* zil_option_v3_cache(const CZilDevCommOption* option) {
    const auto* owned = dynamic_cast<const CZilHandleOption*>(option);
    return owned != nullptr ? owned->v3_cache() : nullptr;
}
