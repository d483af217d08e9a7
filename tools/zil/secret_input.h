// Pass phrases from a file, standard input or the terminal, never echoed.
#pragma once

#include <string>

namespace zil_tool {

// The first line of `path` ("-": standard input) without its line end.
// False with a sentence in `error` when it cannot be read; the sentence
// names the file, never its content.
bool read_secret_file(const std::string& path, std::string* secret, std::string* error);

// Asks on the controlling terminal with echo switched off.
bool ask_secret(const std::string& prompt, std::string* secret, std::string* error);

}  // namespace zil_tool
