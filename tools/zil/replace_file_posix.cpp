// replace_file on POSIX: mkstemp beside the file, fsync, rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "prometheus_sd.h"

namespace zil_tool {

namespace {

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool write_all(int fd, const std::string& content) {
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool replace_file(const std::string& path, const std::string& content, std::string* reason) {
    // A rename would put a plain file in place of a device (/dev/null), a
    // link or a directory that happens to have the name.
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        *reason = "it exists and is not a regular file";
        return false;
    }
    // ".tmp" and six more characters: a file_sd pattern such as *.json does not match it.
    std::vector<char> temp(path.begin(), path.end());
    for (const char c : std::string(".tmpXXXXXX")) temp.push_back(c);
    temp.push_back('\0');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        *reason = "cannot make a new file in " + directory_of(path) + ": " + std::strerror(errno);
        return false;
    }
    auto fail = [&](const std::string& what) {
        const int saved = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temp.data());
        *reason = what + ": " + std::strerror(saved);
        return false;
    };
    // mkstemp makes 0600; the file gets what a plain creation would give. The
    // tool is single-threaded here, so reading the umask by setting it is safe.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd, 0666 & ~mask) != 0) return fail("cannot set the mode of " + std::string(temp.data()));
    if (!write_all(fd, content)) return fail("cannot write " + std::string(temp.data()));
    if (::fsync(fd) != 0) return fail("cannot flush " + std::string(temp.data()) + " to the disk");
    if (::close(fd) != 0) {
        const int saved = errno;
        ::unlink(temp.data());
        *reason = "cannot write " + std::string(temp.data()) + ": " + std::strerror(saved);
        return false;
    }
    if (::rename(temp.data(), path.c_str()) != 0) {
        const int saved = errno;
        ::unlink(temp.data());
        *reason = "cannot rename the new file to " + path + ": " + std::strerror(saved);
        return false;
    }
    // The rename is done, so the file is replaced whatever this says; it only
    // makes the new name survive a crash.
    const int dir = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace zil_tool
