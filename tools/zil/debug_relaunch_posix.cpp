/*
 * Finds zil-debug relative to the running executable, not through PATH or the working directory,
 * and replaces this process with it.
 */
#include "debug_relaunch.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace zil_tool {

void exec_debug_program(char** argv, std::string* error) {
    char self[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        *error = "--debug cannot find this program's own location";
        return;
    }
    // readlink writes no terminator, so the string is built from the returned length.
    std::string dir(self, static_cast<std::size_t>(n));
    dir.erase(dir.rfind('/'));
    for (const std::string& candidate : debug_program_candidates(dir)) {
        // A candidate that cannot be executed gives way to the next.
        if (::access(candidate.c_str(), X_OK) != 0) continue;
        ::execv(candidate.c_str(), argv);
        *error = "--debug cannot start " + candidate + ": " + std::strerror(errno);
        return;
    }
    *error = "--debug needs the diagnostic program zil-debug next to zil or in ../libexec/zil, and it is not there";
}

}  // namespace zil_tool
