// JSON documents of the tool, built with nlohmann::json.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>

namespace zil_tool {

// Members keep the order they are added in, so documents read like the text output.
using Json = nlohmann::ordered_json;

// Writes `document` and a line end: indented by two, or on one line (JSON
// lines) with indent -1. Texts are UTF-8 already (display_text gives that);
// a stray invalid byte becomes U+FFFD rather than an exception.
void write_json(std::ostream& out, const Json& document, int indent = 2);

}  // namespace zil_tool
