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
#include <cstdlib>

namespace zil_test {

using netns_detail::kIpTimeoutMs;
using netns_detail::run_ip;

namespace {


std::string own_netns() {
    const char* env = std::getenv("ZIL_TEST_NETNS");
    return env ? env : "";
}

// Whether a Netns currently stands for the program's own namespace.
std::atomic<bool> g_own_taken{false};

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

// Member 0 is the program's own namespace: the one wine's sockets live in.
std::string netns_detail::member_name(const std::string& tag, int i) {
    return i == 0 ? own_netns() : tag + "-" + std::to_string(i);
}

bool netns_supported(std::string* reason) {
    Netns probe("probe");
    if (!probe.ok() && reason) *reason = probe.error();
    return probe.ok();
}

// wine-run removes the namespaces of the program when it ends.
int remove_stale_namespaces() { return 0; }

}  // namespace zil_test
