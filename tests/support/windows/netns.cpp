// Private test networks for the Windows test programs under wine.
//
// Wine makes every socket in its server process, and tests/windows/wine-run
// starts that server with the program inside a fresh namespace whose name is
// in ZIL_TEST_NETNS. A thread cannot move elsewhere, so the program's own
// namespace takes the place of the namespace a test enters: a Netns adopts it
// (while no other Netns holds it) and member 0 of a TestNetwork is it, with
// its eth0 on the bridge like every other member. Further namespaces are real
// ones named "<own>-<seq>..."; wine-run removes whatever is left of them.

#include "support/netns.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace zil_test {

namespace {

constexpr int kIpTimeoutMs = 10000;

std::string own_netns() {
    const char* env = std::getenv("ZIL_TEST_NETNS");
    return env ? env : "";
}

// Whether a Netns currently stands for the program's own namespace.
std::atomic<bool> g_own_taken{false};

std::string describe(const std::vector<std::string>& argv, const CommandResult& r) {
    std::string s;
    for (const auto& a : argv) s += a + ' ';
    return s + "-> " + (r.timed_out ? "timed out" : "exit " + std::to_string(r.exit_code)) +
           ": " + r.output;
}

bool run_ip(const std::vector<std::string>& argv, std::string* error) {
    CommandResult r = run_command(argv, kIpTimeoutMs);
    if (r.exit_code == 0) return true;
    if (error) *error = describe(argv, r);
    return false;
}

void delete_namespace(const std::string& name) {
    run_command({"sh", "-c", "ip netns pids \"$1\" | xargs -r kill -9; ip netns del \"$1\"", "sh",
                 name},
                kIpTimeoutMs);
}

}  // namespace

NetnsScope::NetnsScope(const std::string& netns) {
    ok_ = !netns.empty() && netns == own_netns();
    if (!ok_)
        error_ = "under wine every socket is made in the namespace of the wine server (" +
                 own_netns() + "); " + netns + " cannot be entered";
}

NetnsScope::~NetnsScope() = default;

std::string Netns::next_tag() {
    static std::atomic<int> seq{0};
    return own_netns() + "-" + std::to_string(seq++);
}

Netns::Netns(const std::string& suffix) {
    bool expected = false;
    if (!own_netns().empty() && g_own_taken.compare_exchange_strong(expected, true)) {
        name_ = own_netns();
    } else {
        name_ = next_tag();
        if (!suffix.empty()) name_ += "-" + suffix;
    }
    create();
}

Netns::Netns(const std::string& full_name, bool) : name_(full_name) {
    if (name_ == own_netns()) {
        bool expected = false;
        if (!g_own_taken.compare_exchange_strong(expected, true)) {
            error_ = "the program's namespace " + name_ + " is already in use by another test network";
            name_.clear();
            return;
        }
    }
    create();
}

void Netns::create() {
    if (own_netns().empty()) {
        // Not a machine without namespaces: the program was not started by
        // wine-run, which is a failure, not a reason to skip.
        error_ = "ZIL_TEST_NETNS is not set: run the program through tests/windows/wine-run";
        return;
    }
    if (name_ == own_netns()) {
        ok_ = true;
        return;
    }
    if (!run_ip({"ip", "netns", "add", name_}, &error_)) {
        unavailable_ = true;
        error_ = "network namespaces unavailable: " + error_;
        return;
    }
    ok_ = true;
    if (!run_ip({"ip", "-n", name_, "link", "set", "lo", "up"}, &error_)) ok_ = false;
}

Netns::~Netns() {
    if (name_.empty()) return;
    if (name_ == own_netns()) {
        g_own_taken = false;
        return;
    }
    delete_namespace(name_);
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
    if (!step({"ip", "-n", hub, "link", "add", "br0", "type", "bridge", "mcast_snooping", "0"}) ||
        !step({"ip", "-n", hub, "link", "set", "br0", "up"}))
        return;
    for (int i = 0; i < members; ++i) {
        members_.emplace_back(new Netns(i == 0 ? own_netns() : tag_ + "-" + std::to_string(i), true));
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

// The hub goes first: its veth ends take their peers, the own namespace's
// eth0 and default route among them, with them.
TestNetwork::~TestNetwork() {
    hub_.reset();
    members_.clear();
}

bool TestNetwork::step(const std::vector<std::string>& argv) { return run_ip(argv, &error_); }

CommandResult TestNetwork::exec(int i, const std::vector<std::string>& argv,
                                int timeout_ms) const {
    return run_command(argv, timeout_ms, name(i));
}

bool netns_supported(std::string* reason) {
    Netns probe("probe");
    if (!probe.ok() && reason) *reason = probe.error();
    return probe.ok();
}

// wine-run removes the namespaces of the program when it ends.
int remove_stale_namespaces() { return 0; }

}  // namespace zil_test
