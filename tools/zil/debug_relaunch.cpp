/*
 * Decides from the raw arguments whether a diagnostic run is wanted, and builds the candidate
 * paths that exec_debug_program tries in the order given here.
 */
#include "debug_relaunch.h"

#include <cstring>

namespace zil_tool {

bool wants_debug(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (std::strcmp(argv[i], "--debug") == 0) return true;
    }
    return false;
}

std::vector<std::string> debug_program_candidates(const std::string& own_directory) {
    return {own_directory + "/zil-debug", own_directory + "/../libexec/zil/zil-debug"};
}

}  // namespace zil_tool
