// The test network is built the same way on every platform; only the names of
// its members' namespaces differ (netns_detail::member_name).
#include "support/netns.h"

#include <chrono>
#include <thread>

namespace zil_test {

using netns_detail::kIpTimeoutMs;

// Succeeds only on exit status 0. Otherwise the message joins the command, the outcome and its
// output, as in "ip link show -> exit 1: ...". A null `error` discards it.
bool netns_detail::run_ip(const std::vector<std::string>& argv, std::string* error) {
    CommandResult r = run_command(argv, kIpTimeoutMs);
    if (r.exit_code == 0) return true;
    if (error) {
        std::string s;
        for (const auto& a : argv) s += a + ' ';
        *error = s + "-> " + (r.timed_out ? "timed out" : "exit " + std::to_string(r.exit_code)) +
                 ": " + r.output;
    }
    return false;
}

// Builds a hub namespace holding a bridge, then one namespace per member joined to it by a veth
// pair. Every early return leaves ok_ unset and a reason in error_; whatever was already built is
// released by the members' own destructors.
TestNetwork::TestNetwork(int members) {
    if (members < 1 || members > 250) {
        error_ = "TestNetwork: 1 to 250 members";
        return;
    }
    tag_ = Netns::next_tag();
    hub_.reset(new Netns(tag_ + "-hub", true));
    if (!hub_->ok()) {
        // Copied so that a caller can still tell an unavailable hub from other failures.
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
        members_.emplace_back(new Netns(netns_detail::member_name(tag_, i), true));
        const Netns& m = *members_.back();
        if (!m.ok()) {
            error_ = m.error();
            return;
        }
        const std::string port = "p" + std::to_string(i);
        const std::string ns = m.name();
        // The pair is made from the hub with its far end placed straight into the member's
        // namespace, so every member can call its end eth0. Address generation is turned off
        // before the link comes up, leaving the assigned link-local address as the only one;
        // "nodad" makes it usable without duplicate address detection. The default route comes
        // last because the kernel refuses a route through a link that is down.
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
    // The members share one deadline, so the wait is about five seconds in total, not per member.
    for (const auto& m : members_) {
        for (;;) {
            CommandResult r =
                run_command({"ip", "-n", m->name(), "-o", "link", "show", "eth0"}, kIpTimeoutMs);
            if (r.output.find("LOWER_UP") != std::string::npos) break;
            // Tested after the look at the link, so a member whose turn comes after the deadline
            // is still checked once.
            if (std::chrono::steady_clock::now() >= deadline) {
                error_ = "eth0 of " + m->name() + " has no carrier: " + r.output;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ok_ = true;
}

// The hub goes first: its veth ends take their peers with them, including
// those in a member namespace that outlives the network (the Windows test
// program's own).
TestNetwork::~TestNetwork() {
    hub_.reset();
    members_.clear();
}

// Callers return at the first failure, so error_ keeps the message of the command that broke the
// setup.
bool TestNetwork::step(const std::vector<std::string>& argv) { return netns_detail::run_ip(argv, &error_); }

CommandResult TestNetwork::exec(int i, const std::vector<std::string>& argv,
                                int timeout_ms) const {
    return run_command(argv, timeout_ms, name(i));
}

}  // namespace zil_test
