// Child processes of the Windows test programs under wine: Linux programs
// (agents, ip, snmpget) started through wine's CreateProcess of a Unix path.
// Wine gives no handle for such a process, so launch.sh reports its process
// id, output and exit status through files that are polled here.

#include "support/child_process.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "support/temp_dir.h"

namespace zil_test {

namespace {

using Clock = std::chrono::steady_clock;

// Exit status of the launcher's `timeout` when it had to stop the command.
constexpr int kTimedOut = 124;
constexpr int kKilled = 137;
// Bound on the launcher itself reporting a started agent's process id.
constexpr int kStartReportMs = 10000;

// One argument in the quoting that wine's command-line splitter undoes
// (the Microsoft C run-time rules).
std::string quote(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') out.append(backslashes * 2 + 1, '\\');
        else out.append(backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

bool launch(const std::vector<std::string>& argv, std::string* error) {
    std::string line;
    for (const auto& a : argv) line += (line.empty() ? "" : " ") + quote(a);
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessA(nullptr, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                          &pi)) {
        *error = "CreateProcess of the launcher failed: " + std::to_string(::GetLastError());
        return false;
    }
    if (pi.hProcess) ::CloseHandle(pi.hProcess);
    if (pi.hThread) ::CloseHandle(pi.hThread);
    return true;
}

std::vector<std::string> launcher(const std::string& mode, const std::string& dir,
                                  const std::string& arg, const std::string& netns) {
    return {"/bin/sh", support_path("windows/launch.sh"), mode, dir, arg,
            netns.empty() ? "-" : netns};
}

// Waits for `path` to exist; false at the deadline.
bool wait_for_file(const std::string& path, Clock::time_point deadline) {
    std::error_code ec;
    auto pause = std::chrono::milliseconds(1);
    while (!std::filesystem::exists(path, ec)) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        if (pause < std::chrono::milliseconds(20)) pause *= 2;
    }
    return true;
}

// A new directory for one launch, below a scratch directory that lives as
// long as the program (a started agent's status is read until it ends).
// (Not a TempDir: making one may itself run a command.)
std::string new_state_dir(std::string* error) {
    struct Scratch {
        std::string path;
        Scratch() {
            const char* env = std::getenv("ZIL_TEST_TMP");
            std::string base = (env && *env) ? env : "/tmp";
            std::error_code ec;
            std::filesystem::create_directories(base, ec);
            path = make_unique_dir(base, "zil-launch-");
        }
        ~Scratch() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    };
    static Scratch base;
    static std::atomic<int> seq{0};
    if (base.path.empty()) {
        *error = "cannot make a temporary directory";
        return {};
    }
    std::string dir = base.path + "/" + std::to_string(seq++);
    std::error_code ec;
    if (!std::filesystem::create_directory(dir, ec)) {
        *error = "cannot make " + dir + ": " + ec.message();
        return {};
    }
    return dir;
}

int read_number(const std::string& path) {
    std::string text = read_file(path);
    return text.empty() ? -1 : std::atoi(text.c_str());
}

// waitpid-style status from a shell exit status (128 + n: signal n).
int wait_status(int rc) {
    if (rc > 128) return rc - 128;
    return rc << 8;
}

void kill_group(pid_t pid, const char* signal) {
    run_command({"kill", std::string("-") + signal, "--", "-" + std::to_string(pid)}, 5000);
}

}  // namespace

bool ChildProcess::start(const std::vector<std::string>& argv, const std::string& log_path,
                         const std::string& netns, const std::vector<std::string>& extra_env) {
    stop();
    error_.clear();
    status_ = -1;
    if (argv.empty()) {
        error_ = "empty command";
        return false;
    }
    state_dir_ = new_state_dir(&error_);
    if (state_dir_.empty()) return false;
    std::vector<std::string> cmd =
        launcher("start", state_dir_, log_path.empty() ? "/dev/null" : log_path, netns);
    cmd.insert(cmd.end(), extra_env.begin(), extra_env.end());
    cmd.insert(cmd.end(), argv.begin(), argv.end());
    if (!launch(cmd, &error_)) return false;
    if (!wait_for_file(state_dir_ + "/pid",
                       Clock::now() + std::chrono::milliseconds(kStartReportMs))) {
        error_ = "the launcher did not report " + argv[0];
        return false;
    }
    pid_ = read_number(state_dir_ + "/pid");
    return pid_ > 0;
}

bool ChildProcess::running() {
    if (pid_ <= 0) return false;
    std::error_code ec;
    if (!std::filesystem::exists(state_dir_ + "/rc", ec)) return true;
    status_ = wait_status(read_number(state_dir_ + "/rc"));
    kill_group(pid_, "KILL");  // grandchildren go with it
    pid_ = -1;
    return false;
}

int ChildProcess::stop(int grace_ms) {
    if (pid_ <= 0) return status_;
    kill_group(pid_, "TERM");
    if (!wait_exit(grace_ms)) {
        kill_group(pid_, "KILL");
        if (!wait_exit(5000)) pid_ = -1;
    }
    return status_;
}

CommandResult run_command(const std::vector<std::string>& argv, int timeout_ms,
                          const std::string& netns) {
    CommandResult result;
    const std::string dir = new_state_dir(&result.output);
    if (dir.empty()) return result;
    const int timeout_s = (timeout_ms + 999) / 1000;
    std::vector<std::string> cmd = launcher("run", dir, std::to_string(timeout_s), netns);
    cmd.insert(cmd.end(), argv.begin(), argv.end());
    if (!launch(cmd, &result.output)) return result;
    // The launcher's own `timeout` ends the command; the margin covers its
    // start and the kill.
    if (!wait_for_file(dir + "/rc",
                       Clock::now() + std::chrono::milliseconds(timeout_ms + 5000))) {
        result.timed_out = true;
        result.output = read_file(dir + "/out");
        return result;
    }
    result.output = read_file(dir + "/out");
    const int rc = read_number(dir + "/rc");
    if (rc == kTimedOut || rc == kKilled) result.timed_out = true;
    else if (rc >= 0 && rc < 128) result.exit_code = rc;
    return result;
}

bool agents_run_as_root() {
    static const bool root = [] {
        CommandResult r = run_command({"id", "-u"}, 5000);
        return r.exit_code == 0 && std::atoi(r.output.c_str()) == 0;
    }();
    return root;
}

long agent_parent_pid() { return 0; }

}  // namespace zil_test
