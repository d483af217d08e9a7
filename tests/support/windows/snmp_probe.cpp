// Free ports and the liveness probe under wine: both run on the Linux side,
// in whichever namespace is asked for, so that the answer is about the place
// where the agent listens.

#include "support/snmp_probe.h"

#include <cstdlib>

#include "support/child_process.h"

namespace zil_test {

namespace {
// Length of one probe try. It must stay equal to the "0.2" seconds given to snmpget below, or the
// retry count no longer fits the time-out.
constexpr int kProbeIntervalMs = 200;
}  // namespace

// Binding to port 0 lets the kernel choose; with also_ipv6 the same number must also bind on ::1,
// or another of the 20 rounds starts. The sockets close with the script, so the port is free but
// not reserved. Returns 0 when the script fails or prints nothing.
std::uint16_t pick_free_udp_port(const std::string& address, bool also_ipv6,
                                  const std::string& netns) {
    static const char* const kScript = R"(import socket, sys
addr, both = sys.argv[1], sys.argv[2] == "1"
for _ in range(20):
    s = socket.socket(socket.AF_INET6 if ":" in addr else socket.AF_INET, socket.SOCK_DGRAM)
    s.bind((addr, 0))
    port = s.getsockname()[1]
    if both:
        try:
            socket.socket(socket.AF_INET6, socket.SOCK_DGRAM).bind(("::1", port))
        except OSError:
            continue
    print(port)
    break
)";
    CommandResult r = run_command({"/usr/bin/python3", "-c", kScript, address, also_ipv6 ? "1" : "0"},
                                  10000, netns);
    if (r.exit_code != 0) return 0;
    return static_cast<std::uint16_t>(std::atoi(r.output.c_str()));
}

bool snmp_probe(const std::string& address, std::uint16_t port, const std::string& community,
                int timeout_ms, const std::string& netns) {
    const bool v6 = address.find(':') != std::string::npos;
    const std::string peer = (v6 ? "udp6:[" + address + "]:" : "udp:" + address + ":") +
                             std::to_string(port);
    // The first try is not a retry, hence the minus one: 3000 ms gives 14 retries, 15 tries in
    // all. 300 ms gives 0, and 100 ms gives -1, raised to 0.
    int retries = timeout_ms / kProbeIntervalMs - 1;
    if (retries < 0) retries = 0;
    // The extra 2000 ms let snmpget run out of retries and exit by itself before run_command's
    // limit ends it.
    CommandResult r = run_command({"snmpget", "-v2c", "-c", community, "-t", "0.2", "-r",
                                   std::to_string(retries), "-M", "/dev/null", peer,
                                   "1.3.6.1.2.1.1.3.0"},
                                  timeout_ms + 2000, netns);
    return r.exit_code == 0;
}

}  // namespace zil_test
