/*
 * Creates, enters and removes named network namespaces, using the ip command for their life cycle
 * and setns for the calling thread. The first namespace a process makes triggers one sweep of
 * those left by dead processes; after that each Netns owns one name and deletes it on destruction.
 * The process id inside the name ties the parts together: it keeps the names of processes running
 * side by side apart and tells the sweep whose owner is gone.
 */
#include "support/netns.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sstream>

namespace zil_test {

using netns_detail::kIpTimeoutMs;
using netns_detail::run_ip;

namespace {

void kill_namespace_processes(const std::string& name) {
    CommandResult r = run_command({"ip", "netns", "pids", name}, kIpTimeoutMs);
    std::istringstream in(r.output);
    long pid = 0;
    while (in >> pid) {
        // Zero and negative ids would signal whole process groups, and 1 is init, so none of these
        // reaches kill.
        if (pid > 1) ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
}

void delete_namespace(const std::string& name) {
    kill_namespace_processes(name);
    run_ip({"ip", "netns", "del", name}, nullptr);
}

std::once_flag g_stale_once;

}  // namespace

NetnsScope::NetnsScope(const std::string& netns) {
    // Namespaces belong to threads, and /proc/self/ns/net would show the main thread's, so the
    // path names the calling thread.
    std::string self = "/proc/self/task/" + std::to_string(::syscall(SYS_gettid)) + "/ns/net";
    saved_fd_ = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
    if (saved_fd_ < 0) {
        error_ = "cannot open " + self + ": " + std::strerror(errno);
        return;
    }
    std::string path = "/run/netns/" + netns;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error_ = "cannot open " + path + ": " + std::strerror(errno);
        return;
    }
    ok_ = ::setns(fd, CLONE_NEWNET) == 0;
    if (!ok_) error_ = std::string("setns: ") + std::strerror(errno);
    ::close(fd);
}

NetnsScope::~NetnsScope() {
    if (ok_) ::setns(saved_fd_, CLONE_NEWNET);
    if (saved_fd_ >= 0) ::close(saved_fd_);
}

std::string Netns::next_tag() {
    static std::atomic<int> seq{0};
    return "zil-" + std::to_string(::getpid()) + "-" + std::to_string(seq++);
}

Netns::Netns(const std::string& suffix) {
    name_ = next_tag();
    if (!suffix.empty()) name_ += "-" + suffix;
    create();
}

Netns::Netns(const std::string& full_name, bool) : name_(full_name) { create(); }

void Netns::create() {
    std::call_once(g_stale_once, [] { remove_stale_namespaces(); });
    if (!run_ip({"ip", "netns", "add", name_}, &error_)) {
        unavailable_ = true;
        error_ = "network namespaces unavailable: " + error_;
        return;
    }
    ok_ = true;  // from here the destructor removes it
    // A loopback failure clears ok_ but leaves unavailable_ false, so ZIL_REQUIRE_NETNS fails the
    // test instead of skipping it.
    if (!run_ip({"ip", "-n", name_, "link", "set", "lo", "up"}, &error_)) ok_ = false;
}

Netns::~Netns() {
    // Deleted even when the set-up failed half-way.
    if (std::filesystem::exists("/run/netns/" + name_)) delete_namespace(name_);
}

CommandResult Netns::exec(const std::vector<std::string>& argv, int timeout_ms) const {
    return run_command(argv, timeout_ms, name_);
}

std::string netns_detail::member_name(const std::string& tag, int i) {
    return tag + "-" + std::to_string(i);
}

bool netns_supported(std::string* reason) {
    Netns probe("probe");
    if (!probe.ok() && reason) *reason = probe.error();
    return probe.ok();
}

int remove_stale_namespaces() {
    int removed = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/run/netns", ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("zil-", 0) != 0) continue;
        // strtol stops at the next dash: "zil-4242-0-hub" gives 4242.
        long pid = std::strtol(name.c_str() + 4, nullptr, 10);
        if (pid <= 0 || pid == ::getpid()) continue;
        // Signal 0 only tests for existence; EPERM means the process lives under another user, so
        // its namespace stays.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) continue;
        delete_namespace(name);
        ++removed;
    }
    return removed;
}

}  // namespace zil_test
