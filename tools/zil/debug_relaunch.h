// Hands a --debug run over to the diagnostic build zil-debug (library_log.h).
#pragma once

#include <string>
#include <vector>

namespace zil_tool {

// True when argv asks for --debug (before a "--").
bool wants_debug(int argc, char** argv);

// Where zil-debug may be, given the directory of this program: next to it
// (build tree) or in ../libexec/zil (installed tree).
std::vector<std::string> debug_program_candidates(const std::string& own_directory);

// Replaces this process with zil-debug and the same arguments. Returns only
// on failure, with a sentence in `error`.
void exec_debug_program(char** argv, std::string* error);

}  // namespace zil_tool
