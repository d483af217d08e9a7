// Directory and permission helpers under wine: directories are made by the
// Windows program (wine gives them mode 0777 less the umask), permission bits
// are set by chmod on the Linux side, since wine maps only the read-only flag.

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <system_error>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace zil_test {

std::string make_unique_dir(const std::string& base, const std::string& prefix) {
    static std::atomic<unsigned> seq{0};
    const unsigned long pid = ::GetCurrentProcessId();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = base + "/" + prefix + std::to_string(pid) + "-" +
                           std::to_string(::GetTickCount64() % 100000) + "-" +
                           std::to_string(seq++);
        std::error_code ec;
        if (std::filesystem::create_directory(path, ec)) return path;
    }
    return {};
}

bool set_mode(const std::string& path, int mode) {
    char octal[8];
    std::snprintf(octal, sizeof octal, "%o", static_cast<unsigned>(mode));
    return run_command({"chmod", octal, path}, 5000).exit_code == 0;
}

}  // namespace zil_test
