/*
 * Reads a pass phrase as one line, from a file, standard input or the controlling terminal. Both
 * entry points use the same unbuffered line reader and report failure through the error text.
 */
#include "secret_input.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zil_tool {

namespace {

// In bytes. Reading stops here even without a line end.
constexpr std::size_t kMaxLine = 4096;

// Reads one line from fd, byte by byte so nothing after it is consumed.
bool read_line(int fd, std::string* line) {
    line->clear();
    char c = 0;
    while (line->size() < kMaxLine) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // End of input also ends the line, so an empty file gives an empty secret and success.
        if (n == 0 || c == '\n') break;
        line->push_back(c);
    }
    // Drops the rest of a CR LF line end.
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
}

}  // namespace

bool read_secret_file(const std::string& path, std::string* secret, std::string* error) {
    const bool from_stdin = path == "-";
    const int fd = from_stdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot open the pass phrase file " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = read_line(fd, secret);
    // Saved before close, which may change errno.
    const int saved = errno;
    if (!from_stdin) ::close(fd);
    if (!ok) {
        *error = "cannot read the pass phrase from " + (from_stdin ? std::string("standard input") : path) + ": " +
                 std::strerror(saved);
        return false;
    }
    return true;
}

bool ask_secret(const std::string& prompt, std::string* secret, std::string* error) {
    // Opened directly, so asking works while standard input is redirected.
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        *error = "--ask-pass needs a terminal";
        return false;
    }
    termios saved{};
    const bool have_tty = ::tcgetattr(fd, &saved) == 0;
    if (have_tty) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // Still echoes the final newline, so later output starts on a fresh line.
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    const ssize_t w = ::write(fd, prompt.data(), prompt.size());
    (void)w;
    const bool ok = read_line(fd, secret);
    // Runs after a failed read too; otherwise the terminal would stay without echo.
    if (have_tty) ::tcsetattr(fd, TCSAFLUSH, &saved);
    ::close(fd);
    if (!ok) *error = "cannot read the pass phrase from the terminal";
    return ok;
}

}  // namespace zil_tool
