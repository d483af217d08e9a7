// Directory and permission helpers of the POSIX build.

#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "support/temp_dir.h"

namespace zil_test {

// mkdtemp overwrites the six X characters in place, so it needs a writable, NUL-terminated copy.
std::string make_unique_dir(const std::string& base, const std::string& prefix) {
    std::string templ = base + "/" + prefix + "XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) return {};
    // mkdtemp creates mode 0700; 0755 lets other users enter, such as an agent that dropped root.
    set_mode(buf.data(), 0755);
    return buf.data();
}

bool set_mode(const std::string& path, int mode) {
    return ::chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

}  // namespace zil_test
