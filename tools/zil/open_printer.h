// Opening a printer with the tool's options: what a device command and each
// target of `zil poll` do before they read.
#pragma once

#include <cstdint>
#include <string>

#include "printer_address.h"
#include "status_read.h"
#include "tool_options.h"

namespace zil_tool {

// The library's SNMP version for the options (ZIL_SNMP_V3 with --v3).
std::int32_t snmp_version(const ToolOptions& o);

// Starts the library on `handle`, sets the communities of `o` and, with a
// destination, opens the printer there (`shown` names it in sentences).
// ZIL_OK, or the failing code with `what` saying which step failed.
std::int32_t open_printer(LibraryHandle& handle, const ToolOptions& o, const Destination* destination,
                          const std::string& shown, std::string* what);

}  // namespace zil_tool
