#include "support/child_process.h"

namespace zil_test {

CommandResult snmp_tool(const std::string& tool, const std::string& peer,
                        const std::string& community, const std::vector<std::string>& args,
                        const std::string& version, const std::string& netns, int timeout_s,
                        int retries) {
    std::vector<std::string> argv = {tool, "-v" + version, "-c", community, "-On", "-Oe",
                                     "-t", std::to_string(timeout_s), "-r",
                                     std::to_string(retries), "-M", "/dev/null", peer};
    // snmpget would otherwise resend without a binding the agent refused.
    if (tool == "snmpget" || tool == "snmpgetnext") argv.push_back("-Cf");
    argv.insert(argv.end(), args.begin(), args.end());
    int limit_ms = (timeout_s * (retries + 1) + 5) * 1000;
    // A walk makes many exchanges; each is bounded by the tool's own time-out.
    if (tool == "snmpwalk" || tool == "snmpbulkwalk") limit_ms *= 10;
    return run_command(argv, limit_ms, netns);
}

}  // namespace zil_test
