#pragma once
// Private test networks in Linux network namespaces.
//
// Every namespace made here is named "zil-<pid>-<seq>[-<member>]" and removed
// by its owner's destructor; namespaces left by a test binary that died are
// removed by the next one that makes a namespace. Traffic never leaves them:
// the IPv4 range 10.203.0.0/24 exists only inside the namespaces, and the
// bridge that joins them lives in a namespace of its own ("-hub").
//
//   TestNetwork net(2);
//   ZIL_REQUIRE_NETNS(net);   // skips only when namespaces cannot be made
//   SnmpdAgent agent(SnmpdAgent::Options::in_namespace(net.name(1), "0.0.0.0", 161));
//   NetnsScope inside(net.name(0));   // this thread's new sockets are in ns 0
//
// Agents on port 161 at 127.0.0.x (the API only talks to port 161):
//
//   Netns lo_ns;
//   ZIL_REQUIRE_NETNS(lo_ns);
//   SnmpsimAgent sim(SnmpsimAgent::Options::in_namespace(lo_ns.name(), "127.0.0.2", 161));
//   ASSERT_TRUE(sim.ok()) << sim.error();   // an agent that does not start is a failure
//   NetnsScope inside(lo_ns.name());

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace zil_test {

// Moves the calling thread into a namespace (new sockets are made there) and
// back on destruction. Other threads are not affected.
class NetnsScope {
public:
    explicit NetnsScope(const std::string& netns);
    ~NetnsScope();
    NetnsScope(const NetnsScope&) = delete;
    NetnsScope& operator=(const NetnsScope&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

private:
    int saved_fd_ = -1;
    bool ok_ = false;
    std::string error_;
};

// One fresh namespace with its loopback up (so all of 127.0.0.0/8 answers).
class Netns {
public:
    // `suffix` is appended to the unique name ("zil-<pid>-<seq>-<suffix>").
    explicit Netns(const std::string& suffix = "");
    ~Netns();
    Netns(const Netns&) = delete;
    Netns& operator=(const Netns&) = delete;

    bool ok() const { return ok_; }
    // True when the namespace itself could not be made: this machine cannot
    // make network namespaces (the one reason tests may skip).
    bool unavailable() const { return unavailable_; }
    const std::string& error() const { return error_; }
    const std::string& name() const { return name_; }
    // Runs a command inside the namespace.
    CommandResult exec(const std::vector<std::string>& argv, int timeout_ms = 10000) const;

    // A unique tag per namespace group: "zil-<pid>-<seq>".
    static std::string next_tag();

private:
    friend class TestNetwork;
    Netns(const std::string& full_name, bool);  // exact name, used by TestNetwork
    void create();

    std::string name_;
    bool ok_ = false;
    bool unavailable_ = false;
    std::string error_;
};

// N namespaces, each with an "eth0" on one bridge: member i has 10.203.0.(i+1)/24
// (broadcast 10.203.0.255, default route on eth0 so 255.255.255.255 goes out
// there) and the link-local fe80::203:(i+1)/64, without duplicate detection.
// snmpd on 0.0.0.0 answers 255.255.255.255 and ff02::1 but not the subnet
// broadcast 10.203.0.255 (it tries to reply from that address: "send
// response: Failure in sendto" in its log).
class TestNetwork {
public:
    explicit TestNetwork(int members);
    ~TestNetwork();
    TestNetwork(const TestNetwork&) = delete;
    TestNetwork& operator=(const TestNetwork&) = delete;

    bool ok() const { return ok_; }
    // As Netns::unavailable(): no namespace could be made at all.
    bool unavailable() const { return unavailable_; }
    const std::string& error() const { return error_; }
    int size() const { return static_cast<int>(members_.size()); }
    const std::string& name(int i) const { return members_[i]->name(); }
    static std::string ipv4(int i) { return "10.203.0." + std::to_string(i + 1); }
    static std::string ipv4_broadcast() { return "10.203.0.255"; }
    static std::string ipv6_link_local(int i) { return "fe80::203:" + std::to_string(i + 1); }
    static std::string interface_name() { return "eth0"; }
    CommandResult exec(int i, const std::vector<std::string>& argv, int timeout_ms = 10000) const;

private:
    bool step(const std::vector<std::string>& argv);

    std::string tag_;
    std::unique_ptr<Netns> hub_;
    std::vector<std::unique_ptr<Netns>> members_;
    bool ok_ = false;
    bool unavailable_ = false;
    std::string error_;
};

// Shared by the platform variants of netns.cpp and by test_network.cpp.
namespace netns_detail {
inline constexpr int kIpTimeoutMs = 10000;
// Runs one `ip` command; on failure writes what it ran and answered to *error.
bool run_ip(const std::vector<std::string>& argv, std::string* error);
// Namespace name of member i of the test network tagged `tag`.
std::string member_name(const std::string& tag, int i);
}  // namespace netns_detail

// Whether this process may make network namespaces; the reason when not.
bool netns_supported(std::string* reason = nullptr);

// Deletes "zil-<pid>-..." namespaces whose process is gone. Returns how many.
int remove_stale_namespaces();

// A suite's shared set-up (namespaces, agents) made in SetUpTestSuite and
// checked by every test with ZIL_REQUIRE_NETNS: the first problem is kept,
// marked unavailable only when it is that namespaces cannot be made.
//
//   setup_ = new SuiteSetup;
//   net_ = new TestNetwork(3);
//   if (!setup_->require(*net_, "test network")) return;
//   agent_ = new SnmpdAgent(...);
//   setup_->require(*agent_, "snmpd in namespace");
class SuiteSetup {
public:
    // Takes the state of `part` (anything with ok() and error(); unavailable()
    // where it has one). Returns whether everything so far is fine.
    template <class T>
    bool require(const T& part, const std::string& what) {
        if (!error_.empty()) return false;
        if (part.ok()) return true;
        if constexpr (requires { part.unavailable(); }) unavailable_ = part.unavailable();
        error_ = what + ": " + part.error();
        return false;
    }
    bool ok() const { return error_.empty(); }
    bool unavailable() const { return unavailable_; }
    const std::string& error() const { return error_; }

private:
    bool unavailable_ = false;
    std::string error_;
};

// Stops a suite's agents, then the test network they run in (in that order:
// the agents live in its namespaces), and clears the pointers.
template <class Agent, std::size_t N>
void stop_suite_network(Agent* (&agents)[N], TestNetwork*& net) {
    for (Agent*& agent : agents) {
        delete agent;
        agent = nullptr;
    }
    delete net;
    net = nullptr;
}

}  // namespace zil_test

// For a namespace, a test network, a SuiteSetup or anything else with ok(),
// unavailable() and error(): skips the current test, with the reason, when
// this machine cannot make network namespaces; any other problem (an agent
// that did not start, a link that could not be set up) fails it.
#define ZIL_REQUIRE_NETNS(obj)                                  \
    do {                                                        \
        if ((obj).unavailable()) GTEST_SKIP() << (obj).error(); \
        ASSERT_TRUE((obj).ok()) << (obj).error();               \
    } while (0)
