#include "support/netns.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>

namespace zil_test {

namespace {

constexpr int kIpTimeoutMs = 10000;

std::string describe(const std::vector<std::string>& argv, const CommandResult& r) {
    std::ostringstream s;
    for (const auto& a : argv) s << a << ' ';
    s << "-> " << (r.timed_out ? "timed out" : "exit " + std::to_string(r.exit_code)) << ": "
      << r.output;
    return s.str();
}

bool run_ip(const std::vector<std::string>& argv, std::string* error) {
    CommandResult r = run_command(argv, kIpTimeoutMs);
    if (r.exit_code == 0) return true;
    if (error) *error = describe(argv, r);
    return false;
}

void kill_namespace_processes(const std::string& name) {
    CommandResult r = run_command({"ip", "netns", "pids", name}, kIpTimeoutMs);
    std::istringstream in(r.output);
    long pid = 0;
    while (in >> pid) {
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
    if (!run_ip({"ip", "-n", name_, "link", "set", "lo", "up"}, &error_)) ok_ = false;
}

Netns::~Netns() {
    // Deleted even when the set-up failed half-way.
    if (std::filesystem::exists("/run/netns/" + name_)) delete_namespace(name_);
}

CommandResult Netns::exec(const std::vector<std::string>& argv, int timeout_ms) const {
    return run_command(argv, timeout_ms, name_);
}

TestNetwork::TestNetwork(int members) {
    if (members < 1 || members > 250) {
        error_ = "TestNetwork: 1 to 250 members";
        return;
    }
    tag_ = Netns::next_tag();
    hub_.reset(new Netns(tag_ + "-hub", true));
    if (!hub_->ok()) {
        unavailable_ = hub_->unavailable();
        error_ = hub_->error();
        return;
    }
    const std::string hub = hub_->name();
    // Flooding of multicast (ff02::1) needs snooping off.
    if (!step({"ip", "-n", hub, "link", "add", "br0", "type", "bridge", "mcast_snooping", "0"}) ||
        !step({"ip", "-n", hub, "link", "set", "br0", "up"}))
        return;
    for (int i = 0; i < members; ++i) {
        members_.emplace_back(new Netns(tag_ + "-" + std::to_string(i), true));
        const Netns& m = *members_.back();
        if (!m.ok()) {
            error_ = m.error();
            return;
        }
        const std::string port = "p" + std::to_string(i);
        const std::string ns = m.name();
        if (!step({"ip", "-n", hub, "link", "add", port, "type", "veth", "peer", "name", "eth0",
                   "netns", ns}) ||
            !step({"ip", "-n", hub, "link", "set", port, "master", "br0", "up"}) ||
            !step({"ip", "-n", ns, "link", "set", "eth0", "addrgenmode", "none"}) ||
            !step({"ip", "-n", ns, "addr", "add", ipv4(i) + "/24", "broadcast", ipv4_broadcast(),
                   "dev", "eth0"}) ||
            !step({"ip", "-n", ns, "addr", "add", ipv6_link_local(i) + "/64", "dev", "eth0",
                   "nodad"}) ||
            !step({"ip", "-n", ns, "link", "set", "eth0", "up"}) ||
            !step({"ip", "-n", ns, "route", "add", "default", "dev", "eth0"}))
            return;
    }
    // Bounded wait until every member's link has carrier.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (const auto& m : members_) {
        for (;;) {
            CommandResult r =
                run_command({"ip", "-n", m->name(), "-o", "link", "show", "eth0"}, kIpTimeoutMs);
            if (r.output.find("LOWER_UP") != std::string::npos) break;
            if (std::chrono::steady_clock::now() >= deadline) {
                error_ = "eth0 of " + m->name() + " has no carrier: " + r.output;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ok_ = true;
}

TestNetwork::~TestNetwork() {
    members_.clear();  // removes the veth pairs with them
    hub_.reset();
}

bool TestNetwork::step(const std::vector<std::string>& argv) {
    return run_ip(argv, &error_);
}

CommandResult TestNetwork::exec(int i, const std::vector<std::string>& argv,
                                int timeout_ms) const {
    return run_command(argv, timeout_ms, name(i));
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
        long pid = std::strtol(name.c_str() + 4, nullptr, 10);
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) continue;
        delete_namespace(name);
        ++removed;
    }
    return removed;
}

}  // namespace zil_test
