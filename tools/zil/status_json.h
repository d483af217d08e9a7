// The JSON form of a status report, shared by `zil status --json` and the
// lines of `zil poll --json`.
#pragma once

#include <cstdint>
#include <string>

#include "json_output.h"
#include "status_read.h"

namespace zil_tool {

// {"code": ..., "message": ...} of a library failure.
Json error_json(const std::string& what, std::int32_t code);

// Adds the members "printer", "input_trays", "output_trays", "toners",
// "alerts", "storage", "devices" and "options" to `document`.
void add_status_members(Json& document, const StatusReport& r);

}  // namespace zil_tool
