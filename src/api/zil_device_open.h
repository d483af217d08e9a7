// Opening a device on a handle: a new option object that checks the model,
// then a new status object for the record functions.
#pragma once

#include <cstdint>

#include "zil.h"

class CZilHandle;

// `transport` is the mapped protocol (1 UDP, 2 IPX, 4 UDP over IPv6, 3 none).
// The handle's USM plug-in is set from `version` and `usm` (null: all zero).
// A failure of the option object's Init is returned at once; the option object
// stays attached and the handle then has no status object.
std::int32_t zil_open_device(CZilHandle* handle, const char* address, std::int32_t transport, std::int32_t version,
                             const ZilUsmParameters* usm, std::int32_t timeout, std::int32_t retries);
