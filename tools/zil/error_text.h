// One table from the library's return codes to sentences a user can act on.
#pragma once

#include <cstdint>
#include <string>

namespace zil_tool {

// The sentence for a return code, without a final full stop; null when the
// code is not in the table.
const char* error_sentence(std::int32_t code);

// "what: sentence (error N)." — `what` names the step that failed, e.g.
// "cannot open the printer at 127.0.0.2". Unknown codes still give a sentence.
std::string failure_message(const std::string& what, std::int32_t code);

}  // namespace zil_tool
