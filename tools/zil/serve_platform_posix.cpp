/*
 * Turns stop signals into bytes on a pipe, so that the server can wait for them in ordinary code.
 * The constructor opens the pipe before it installs the handlers that write to it; wait() sleeps
 * until a byte arrives and tells a signal's 's' from wake()'s 'q'. The pipe and the old handlers
 * are process-wide, so only one ServePlatform may live at a time.
 */
#include "serve_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace zil_tool {

namespace {

int g_stop_pipe[2] = {-1, -1};
struct sigaction g_old_int {}, g_old_term {}, g_old_pipe {};

// Does nothing but write(), which POSIX allows in a signal handler. The pipe is non-blocking, so a
// full one cannot hang it.
extern "C" void on_stop_signal(int) {
    const char c = 's';
    const ssize_t ignored = ::write(g_stop_pipe[1], &c, 1);
    (void)ignored;
}

}  // namespace

ServePlatform::ServePlatform() {
    if (::pipe2(g_stop_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        error_ = "cannot set up the signal handling of the server";
        return;
    }
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, &g_old_int);
    ::sigaction(SIGTERM, &sa, &g_old_term);
    sa.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &sa, &g_old_pipe);
}

ServePlatform::~ServePlatform() {
    // Without a pipe no handler was installed. Otherwise the old handlers return first, so none
    // writes to a closed descriptor.
    if (!ok()) return;
    ::sigaction(SIGINT, &g_old_int, nullptr);
    ::sigaction(SIGTERM, &g_old_term, nullptr);
    ::sigaction(SIGPIPE, &g_old_pipe, nullptr);
    ::close(g_stop_pipe[0]);
    ::close(g_stop_pipe[1]);
    g_stop_pipe[0] = g_stop_pipe[1] = -1;
}

bool ServePlatform::wait() {
    pollfd p{g_stop_pipe[0], POLLIN, 0};
    for (;;) {
        const int n = ::poll(&p, 1, -1);
        // A signal interrupts poll(); the next round finds the byte its handler wrote.
        if (n < 0 && errno == EINTR) continue;
        char c = 0;
        if (n <= 0 || ::read(g_stop_pipe[0], &c, 1) != 1) return false;
        return c == 's';
    }
}

void ServePlatform::wake() {
    const char c = 'q';
    const ssize_t ignored = ::write(g_stop_pipe[1], &c, 1);
    (void)ignored;
}

void prepare_listen_socket(std::intptr_t socket) {
    // SO_REUSEADDR alone: the HTTP library's default adds SO_REUSEPORT, which
    // would let a second exporter share the port instead of failing to start.
    const int yes = 1;
    ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

void widen_listen_backlog(std::intptr_t socket) {
    // Listening again on a listening socket sets its backlog.
    if (socket >= 0) ::listen(static_cast<int>(socket), SOMAXCONN);
}

}  // namespace zil_tool
