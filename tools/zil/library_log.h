// The library's own log lines on standard error (--debug).
//
// libzil.so exports only its API, so its logging cannot be switched on from
// outside. The diagnostic build of the tool, zil-debug, links the library's
// internal static archives instead and turns logging on through them; the
// plain zil re-executes zil-debug when --debug is given.
#pragma once

#include <cstdint>

namespace zil_tool {

// True in zil-debug.
bool library_log_available();

// Every module, every level, to standard error. 0 or the library's status.
std::int32_t enable_library_log();

}  // namespace zil_tool
