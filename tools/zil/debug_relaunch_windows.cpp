/*
 * Finds zil-debug from the path of the running executable and starts it synchronously. Control
 * comes back to the caller only when no candidate could be started, with the reason in error.
 */
#include "debug_relaunch.h"

#include <process.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zil_tool {

// Windows has no exec: zil-debug runs as a child with the same arguments and
// its exit code becomes this program's.
void exec_debug_program(char** argv, std::string* error) {
    char self[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    // A path too long for the buffer is reported by returning the buffer's size, so that counts as
    // failure just like 0.
    if (n == 0 || n >= sizeof self) {
        *error = "--debug cannot find this program's own location";
        return;
    }
    std::string dir(self, n);
    const std::size_t slash = dir.find_last_of("\\/");
    dir.erase(slash == std::string::npos ? 0 : slash);
    for (const std::string& base : debug_program_candidates(dir)) {
        // The shared candidate list carries no suffix, so the file name is completed here.
        const std::string candidate = base + ".exe";
        if (GetFileAttributesA(candidate.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        const intptr_t code = _spawnv(_P_WAIT, candidate.c_str(), argv);
        if (code == -1) {
            *error = "--debug cannot start " + candidate + ": " + std::strerror(errno);
            return;
        }
        std::exit(static_cast<int>(code));
    }
    *error = "--debug needs the diagnostic program zil-debug next to zil or in ../libexec/zil, and it is not there";
}

}  // namespace zil_tool
