// Command line of the zil tool: the command, its operands and the options.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zil_tool {

enum class Command { None, Help, Discover, Status, Jobs, Cancel, Charset, Poll, Serve, Check };

struct ToolOptions {
    Command command = Command::None;
    std::vector<std::string> operands;  // after the command word

    bool help = false;   // --help / -h: help of the command (or the tool)
    bool version = false;  // --version
    bool json = false;
    bool debug = false;

    std::string community;        // reads and discovery; empty: library default
    std::string write_community;  // job cancelling; empty: library default
    std::int32_t timeout_ms = 2000;
    std::int32_t retries = 1;
    bool timeout_given = false;   // --timeout or --retries given
    std::int32_t protocol = 1;    // the library's caller numbers: 1 udp, 5 udp6, 2 ipx
    bool protocol_given = false;  // --protocol given; otherwise the address form decides

    // SNMPv3. -1 keeps the library's default for that value.
    bool v3 = false;
    std::string user;
    std::int32_t level = -1;
    std::int32_t auth = -1;
    std::int32_t priv = -1;
    std::string auth_pass;        // never printed
    std::string priv_pass;        // never printed
    std::string auth_pass_file;   // "-": standard input
    std::string priv_pass_file;
    bool ask_pass = false;        // prompt on the terminal without echo
    std::string context;

    std::uint32_t job_filter = 0;         // jobs: 0 all, 1 active, 2 done
    std::vector<std::string> oid_prefixes;  // discover: sysObjectID filters
    std::string prometheus_sd;             // discover: file for Prometheus' file-based discovery

    // poll
    std::string targets_file;             // one target a line; "-": standard input
    std::int32_t parallel = 32;           // workers
    std::int32_t max_targets = 65536;     // a /16 at most unless raised

    // serve
    std::string listen = "127.0.0.1:9631";
    std::string config_path;              // SNMP settings of the probes; empty: SNMPv1, "public"
    std::int32_t workers = 16;            // probes at once

    // check: levels in percent, as threshold ranges (check_range.h)
    std::string supply_warning = "20:";
    std::string supply_critical = "5:";
    std::string tray_warning;             // empty: no threshold
    std::string tray_critical;
    std::int32_t empty_tray = 1;          // state of an empty input tray: 0 OK, 1 WARNING, 2 CRITICAL
    std::string web_config_path;          // TLS and basic authentication (exporter-toolkit format)
};

struct ParseResult {
    bool ok = true;
    std::string error;  // a sentence when !ok
};

// Parses argv[1..argc-1] with CLI11. Options may stand before or after the
// command; "--" ends the options. Pass phrases given on the command line are wiped
// from argv once copied, so they do not stay visible in the process list.
ParseResult parse_arguments(int argc, char** argv, ToolOptions* out);

// Checks that need the pass phrases read (lengths, --v3 consistency).
ParseResult check_options(const ToolOptions& options);

// The command word of argv as the parser will find it, read before parsing
// so that a refused command line can still be answered in that command's
// manner (`zil check` exits 3, the others 2).
Command command_in_arguments(int argc, char** argv);

// Help text of one command, or of the tool for Command::None / Help, as
// CLI11 generates it from the options the parser knows.
std::string help_text(Command command);

const char* command_name(Command command);

// The command named by a word, Command::None for no command.
Command command_from_word(const std::string& word);

}  // namespace zil_tool
