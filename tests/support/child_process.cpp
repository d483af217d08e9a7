/*
 * Forks commands into process groups of their own, either as lasting children held by ChildProcess
 * or as short commands whose output run_command() collects. Both go through spawn(), which builds
 * the arguments and opens the namespace in the parent, then leaves the rest to exec_child().
 * Signals are sent to the negative pid and so reach the whole group. A pid_ above zero means a
 * child not yet reaped; it returns to -1 afterwards, which keeps later calls from signalling a
 * process that is gone.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace zil_test {

namespace {

using Clock = std::chrono::steady_clock;

// Runs in the forked child only: async-signal-safe calls, no allocation.
[[noreturn]] void exec_child(char* const* args, int out_fd, int netns_fd, char* const* env) {
    ::setpgid(0, 0);
    // An agent must not outlive a test binary that crashed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Joined before exec, so that every socket the command opens belongs to the namespace.
    if (netns_fd >= 0 && ::setns(netns_fd, CLONE_NEWNET) != 0) {
        const char msg[] = "setns failed\n";
        if (out_fd >= 0) (void)!::write(out_fd, msg, sizeof msg - 1);
        ::_exit(126);
    }
    int null_fd = ::open("/dev/null", O_RDWR);
    ::dup2(null_fd, 0);
    ::dup2(out_fd >= 0 ? out_fd : null_fd, 1);
    ::dup2(out_fd >= 0 ? out_fd : null_fd, 2);
    // Drops inherited descriptors, so the command cannot hold a test's sockets or pipes open. This
    // must follow the dup2 calls, since it also closes the original out_fd.
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    // putenv keeps the pointer it is given; the strings stay valid until exec because fork copied
    // the parent's memory.
    for (; *env; ++env) ::putenv(*env);
    ::execvp(args[0], args);
    // The parent already has a pid by now, so a missing program shows up as exit status 127 and
    // this text in the output.
    const char msg[] = "exec failed\n";
    (void)!::write(2, msg, sizeof msg - 1);
    ::_exit(127);
}

// Returns -1 both for "no namespace wanted" and for a failed open; spawn() tells them apart by
// whether the name is empty.
int open_netns(const std::string& netns, std::string* error) {
    if (netns.empty()) return -1;
    std::string path = "/run/netns/" + netns;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) *error = "cannot open " + path + ": " + std::strerror(errno);
    return fd;
}

pid_t spawn(const std::vector<std::string>& argv, int out_fd, const std::string& netns,
            const std::vector<std::string>& extra_env, std::string* error) {
    if (argv.empty()) {
        *error = "empty command";
        return -1;
    }
    int ns_fd = open_netns(netns, error);
    if (!netns.empty() && ns_fd < 0) return -1;
    // Everything the child needs is prepared before the fork.
    std::vector<char*> args;
    // These pointers refer to the caller's strings, which must stay unchanged until the fork.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const auto& e : extra_env) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) exec_child(args.data(), out_fd, ns_fd, env.data());
    if (ns_fd >= 0) ::close(ns_fd);
    if (pid < 0) {
        *error = std::string("fork: ") + std::strerror(errno);
        return -1;
    }
    ::setpgid(pid, pid);  // also from here, so the group exists before any kill
    return pid;
}

}  // namespace

// Ends any earlier child first, so one object holds at most one. True means that the fork worked,
// not that the program could be executed.
bool ChildProcess::start(const std::vector<std::string>& argv, const std::string& log_path,
                         const std::string& netns, const std::vector<std::string>& extra_env) {
    stop();
    error_.clear();
    int out_fd = -1;
    if (!log_path.empty()) {
        out_fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (out_fd < 0) {
            error_ = "cannot open log " + log_path + ": " + std::strerror(errno);
            return false;
        }
    }
    pid_ = spawn(argv, out_fd, netns, extra_env, &error_);
    if (out_fd >= 0) ::close(out_fd);
    status_ = -1;
    return pid_ > 0;
}

// A waitpid result of 0 means still running. Any other result ends the child for this object, but
// status_ changes only when the child was really reaped here.
bool ChildProcess::running() {
    if (pid_ <= 0) return false;
    int st = 0;
    pid_t r = ::waitpid(pid_, &st, WNOHANG);
    if (r == 0) return true;
    if (r == pid_) status_ = st;
    // The group may still hold grandchildren; they go with it.
    ::kill(-pid_, SIGKILL);
    pid_ = -1;
    return false;
}

// wait_exit() reaps through running(), so only the time-out branch has to kill and reap by itself.
// A repeated call returns the saved status.
int ChildProcess::stop(int grace_ms) {
    if (pid_ <= 0) return status_;
    ::kill(-pid_, SIGTERM);
    if (!wait_exit(grace_ms)) {
        ::kill(-pid_, SIGKILL);
        int st = 0;
        if (::waitpid(pid_, &st, 0) == pid_) status_ = st;
        pid_ = -1;
    }
    return status_;
}

CommandResult run_command(const std::vector<std::string>& argv, int timeout_ms,
                          const std::string& netns) {
    CommandResult result;
    int fds[2];
    // The parent closes its write end after the spawn; otherwise read() would never report end of
    // file.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        result.output = "pipe failed";
        return result;
    }
    std::string error;
    pid_t pid = spawn(argv, fds[1], netns, {}, &error);
    ::close(fds[1]);
    if (pid <= 0) {
        ::close(fds[0]);
        result.output = error;
        return result;
    }
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    char buf[4096];
    for (;;) {
        // Recomputed each round from a fixed deadline, so steady output cannot extend the time
        // limit.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) continue;
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // every writer closed: the command ended
        result.output.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (result.timed_out) ::kill(-pid, SIGKILL);
    int st = 0;
    // Output closed means exit is imminent; a killed group is reaped at once.
    auto reap_deadline = Clock::now() + std::chrono::seconds(5);
    while (::waitpid(pid, &st, WNOHANG) == 0) {
        if (Clock::now() >= reap_deadline) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &st, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A command ended by a signal, as after a time-out, keeps exit_code at -1.
    if (WIFEXITED(st)) result.exit_code = WEXITSTATUS(st);
    return result;
}

bool agents_run_as_root() { return ::geteuid() == 0; }

long agent_parent_pid() { return ::getpid(); }

}  // namespace zil_test
