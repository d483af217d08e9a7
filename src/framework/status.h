// Status codes shared by every layer. Each layer defines its own codes
// (sessions and codec below -200) in its own header.
#pragma once

#include <cstdint>

namespace luc {

enum : std::int32_t {
    kOk = 0,
    kFailed = -1,          // generic failure; also "named session is no group"
    kInvalidArg = -2,      // null or invalid argument
    kNoMemory = -3,        // allocation failed
    kNoInterface = -4,     // query_interface: identifier not implemented
    kNotSupported = -5,    // operation not supported by this kind of object
    kNotFound = -6,
    kNotAvailable = -7,    // not available, or too large for the limit
    kNotInitialised = -8,  // no current component, no device opened
    kLoadFailed = -10,     // platform library or file cannot be loaded/opened
};

// Writes a status through the optional out-pointer of the creation convention.
inline void set_status(std::int32_t* out, std::int32_t value) {
    if (out != nullptr) *out = value;
}

}  // namespace luc
