#pragma once
// Child processes of the tests: agents that run until stopped, and short
// commands (snmpget, ip) whose output is collected. Every wait is bounded.

#include <sys/types.h>

#include <string>
#include <vector>

namespace zil_test {

// A running child in its own process group; stopped (TERM, then KILL) by the
// destructor. With a namespace name the child runs in /run/netns/<netns>.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] (searched in PATH) with stdout and stderr appended to
    // `log_path` (or /dev/null when empty). Returns false with error() set.
    bool start(const std::vector<std::string>& argv, const std::string& log_path,
               const std::string& netns = "",
               const std::vector<std::string>& extra_env = {});
    // True while the child has not exited (reaps it when it has).
    bool running();
    // Sends SIGTERM to the group, waits up to `grace_ms`, then SIGKILL.
    // Returns the exit status as waitpid reported it, or -1.
    int stop(int grace_ms = 3000);
    // Waits up to `timeout_ms` for the child to exit on its own.
    bool wait_exit(int timeout_ms, int* wait_status = nullptr);

    pid_t pid() const { return pid_; }
    const std::string& error() const { return error_; }

private:
    pid_t pid_ = -1;
    int status_ = -1;
    std::string error_;
    std::string state_dir_;  // Windows build: where the launcher reports
};

struct CommandResult {
    int exit_code = -1;     // -1 when it did not exit normally
    bool timed_out = false;
    std::string output;     // stdout and stderr together
};

// Runs a command to its end, killing it after `timeout_ms`.
CommandResult run_command(const std::vector<std::string>& argv, int timeout_ms = 10000,
                          const std::string& netns = "");

// Convenience for tests: snmpget/snmpset/snmpwalk with -On -Oe -r0 and the
// given time-out, e.g. snmp_tool("snmpget", "udp:127.0.0.1:1161", "public",
// {"1.3.6.1.2.1.1.2.0"}).
CommandResult snmp_tool(const std::string& tool, const std::string& peer,
                        const std::string& community, const std::vector<std::string>& args,
                        const std::string& version = "2c", const std::string& netns = "",
                        int timeout_s = 2, int retries = 1);

// Whether the agents run as root (they then drop privileges themselves).
bool agents_run_as_root();

// The process id an agent may watch to end itself with the test program; 0
// where the agents cannot see it (under wine).
long agent_parent_pid();

}  // namespace zil_test
