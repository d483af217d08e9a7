// `zil poll`: the status of many printers, read concurrently.
#pragma once

#include <ostream>

#include "tool_options.h"

namespace zil_tool {

// Polls every target of the operands and of --targets with --parallel
// workers, each with its own library handle; prints a table or JSON lines.
// Returns 0 when every target is a supported printer that answered, 1
// otherwise, 2 on usage errors, 130 when interrupted (Ctrl-C).
int run_poll(const ToolOptions& options, std::ostream& out, std::ostream& err);

}  // namespace zil_tool
