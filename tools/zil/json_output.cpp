/*
 * Prints a JSON document to a stream, with non-ASCII text left unescaped.
 */
#include "json_output.h"

namespace zil_tool {

void write_json(std::ostream& out, const Json& document, int indent) {
    out << document.dump(indent, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace zil_tool
