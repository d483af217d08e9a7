// The tool's commands on the library's public interface.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "printer_address.h"
#include "status_read.h"
#include "tool_options.h"

namespace zil_tool {

enum ExitCode : int { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

// Starts the library on `handle`, sets the communities of `o` and, with a
// destination, opens the printer there (`shown` names it in sentences).
// ZIL_OK, or the failing code with `what` saying which step failed.
std::int32_t open_printer(LibraryHandle& handle, const ToolOptions& o, const Destination* destination,
                          const std::string& shown, std::string* what);

// Runs options.command (discover, status, jobs, cancel, charset, poll) with the
// pass phrases already resolved. Results go to `out`, failure sentences to
// `err` (and, with --json, an error object to `out`). Returns the exit code.
int run_device_command(const ToolOptions& options, std::ostream& out, std::ostream& err);

}  // namespace zil_tool
