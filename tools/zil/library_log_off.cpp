// The plain tool: the library's logging is out of reach (see library_log.h).
#include "library_log.h"

namespace zil_tool {

bool library_log_available() { return false; }

std::int32_t enable_library_log() { return -5; }

}  // namespace zil_tool
