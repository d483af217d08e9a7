// The tool's commands on the library's public interface.
#pragma once

#include <ostream>

#include "tool_options.h"

namespace zil_tool {

// Runs options.command (discover, status, jobs, cancel, charset, poll) with the
// pass phrases already resolved. Results go to `out`, failure sentences to
// `err` (and, with --json, an error object to `out`). Returns the exit code.
int run_device_command(const ToolOptions& options, std::ostream& out, std::ostream& err);

}  // namespace zil_tool
