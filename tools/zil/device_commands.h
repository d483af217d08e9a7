// The tool's commands on the library's public interface.
#pragma once

#include <ostream>

#include "tool_options.h"

namespace zil_tool {

enum ExitCode : int { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

// Runs options.command (discover, status, jobs, cancel, charset) with the
// pass phrases already resolved. Results go to `out`, failure sentences to
// `err` (and, with --json, an error object to `out`). Returns the exit code.
int run_device_command(const ToolOptions& options, std::ostream& out, std::ostream& err);

}  // namespace zil_tool
