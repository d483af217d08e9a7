#include "tool_options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>

#include "check_range.h"
#include "option_limits.h"

namespace zil_tool {

namespace {

constexpr std::int32_t kMaxParallel = 1024;
constexpr std::int32_t kMaxMaxTargets = 1 << 20;  // a /12: each target is kept in memory

ParseResult fail(std::string sentence) {
    ParseResult r;
    r.ok = false;
    r.error = std::move(sentence);
    return r;
}

bool parse_int(const char* text, std::int32_t min, std::int32_t max, std::int32_t* out) {
    const char* end = text + std::strlen(text);
    std::int32_t value = 0;
    auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || ptr != end || text == end || value < min || value > max) return false;
    *out = value;
    return true;
}

struct Word {
    const char* text;
    std::int32_t value;
};

bool lookup_word(const Word* words, std::size_t n, const char* text, std::int32_t* out) {
    for (std::size_t i = 0; i < n; ++i) {
        if (std::strcmp(words[i].text, text) == 0) {
            *out = words[i].value;
            return true;
        }
    }
    return false;
}

constexpr Word kProtocols[] = {{"udp", 1}, {"udp6", 5}, {"ipx", 2}};
constexpr Word kLevels[] = {{"noauth", 0}, {"noAuthNoPriv", 0}, {"0", 0}, {"auth", 1}, {"authNoPriv", 1},
                            {"1", 1},      {"priv", 2},         {"authPriv", 2}, {"2", 2}};
constexpr Word kAuths[] = {{"none", 0}, {"md5", 1}, {"MD5", 1}, {"sha", 2}, {"SHA", 2}};
constexpr Word kPrivs[] = {{"none", 0}, {"des", 1}, {"DES", 1}, {"aes", 2}, {"AES", 2}};
constexpr Word kFilters[] = {{"all", 0}, {"active", 1}, {"done", 2}};
constexpr Word kStates[] = {{"ok", 0}, {"warning", 1}, {"critical", 2}};

struct CommandWord {
    const char* text;
    Command command;
    std::size_t min_operands;
    std::size_t max_operands;
    const char* usage;    // after "zil COMMAND"
    const char* summary;  // one line in the tool's help
    const char* description;
};

constexpr std::size_t kAnyNumber = static_cast<std::size_t>(-1);

constexpr CommandWord kCommands[] = {
    {"discover", Command::Discover, 0, 1, "[ADDRESS] [OPTIONS]",
     "find supported printers (broadcast, or directed at ADDRESS)",
     "Sends one SNMP request for sysObjectID and lists the supported printers that answer.\n"
     "Without ADDRESS it goes to the broadcast address 255.255.255.255 (udp) or the all-nodes\n"
     "group ff02::1 (udp6); IPX needs an explicit network address. Discovery listens for\n"
     "(retries + 1) x timeout. --prometheus-sd FILE also writes the printers found as targets of\n"
     "Prometheus' file-based service discovery (a JSON list, [] when none answered), to a new\n"
     "file that then replaces FILE, so Prometheus never reads half of one."},
    {"status", Command::Status, 1, 1, "ADDRESS [OPTIONS]",
     "printer state, trays, toner, alerts, storage, devices, options",
     "Opens the printer at ADDRESS and shows its status and detected errors, input and output\n"
     "trays, toner levels, alerts, storage, host devices and options. A section that cannot be\n"
     "read is reported and the others are still shown (exit code 1)."},
    {"jobs", Command::Jobs, 1, 1, "ADDRESS [--filter all|active|done] [OPTIONS]", "the printer's jobs",
     "Lists the printer's jobs. Job identifiers are shown with \\xHH for bytes that are not\n"
     "printable text; 'zil cancel' accepts them in that form."},
    {"cancel", Command::Cancel, 2, 2, "ADDRESS JOB [OPTIONS]", "cancel a job by its identifier",
     "Cancels the job whose identifier is JOB (as 'zil jobs' shows it; \\xHH stands for one\n"
     "byte, \\\\ for a backslash). Uses the write community. Put '--' before a JOB that\n"
     "starts with '-'."},
    {"charset", Command::Charset, 1, 1, "ADDRESS [OPTIONS]", "character sets of the printer's texts",
     "Shows the character set of the Printer MIB texts and of the vendor's job texts\n"
     "(IANA MIBenum numbers, with their names where known)."},
    {"poll", Command::Poll, 0, kAnyNumber, "[TARGET...] [--targets FILE] [OPTIONS]",
     "state, supplies and alerts of many printers at once",
     "Reads the status of every TARGET concurrently and prints one line per target: a table,\n"
     "or JSON lines with --json. A TARGET is an address, a host name or an IPv4 range in CIDR\n"
     "form (10.1.2.0/24: without its network and broadcast addresses, except /31 and /32).\n"
     "Each target is polled once, however often it is named. A progress bar goes to standard\n"
     "error when that is a terminal. Ctrl-C stops, prints what is done and exits 130.\n"
     "Exit code 0 when every target is a supported printer that answered, 1 otherwise."},
    {"serve", Command::Serve, 0, 0, "[--listen ADDRESS:PORT] [--config FILE] [--workers N] [--web-config FILE]",
     "a Prometheus exporter: /probe?target=ADDRESS reads one printer",
     "Serves HTTP at ADDRESS:PORT (default 127.0.0.1:9631). /probe?target=ADDRESS reads that\n"
     "printer and answers in the Prometheus text format (module=NAME picks an SNMP module of the\n"
     "--config file, timeout=SECONDS the probe's budget); /metrics has the exporter's own series;\n"
     "/ a page with a form. SNMP settings come only from the --config file (without one: SNMPv1,\n"
     "community \"public\"), never from the URL; pass phrases never appear in a page or the log.\n"
     "A probe ends within the smaller of timeout= and the X-Prometheus-Scrape-Timeout-Seconds\n"
     "header (default 10 s, at most 120 s); when every worker is busy a probe gets 503 at once.\n"
     "The --config file holds modules: a [NAME] line, then key = value lines: version (1, 2c\n"
     "or 3; 2c requests go out as SNMPv1, like every community request of the library),\n"
     "community, or user, level, auth, priv, auth_pass_file, priv_pass_file, context; timeout\n"
     "(ms per attempt) and retries. Without module= a probe uses the first module.\n"
#ifdef _WIN32
     "Pass-phrase files are read once at start. Ctrl-C, Ctrl-Break or closing the console stops\n"
     "the server."},
#else
     "Pass-phrase files are read once at start. Ctrl-C or SIGTERM stops the server."},
#endif
    {"check", Command::Check, 1, 1, "ADDRESS [-w RANGE] [-c RANGE] [OPTIONS]",
     "a check for Nagios, Icinga and the like: one status line, exit 0 to 3",
     "Reads the printer at ADDRESS and answers as a monitoring plugin: one line \"ZIL OK - ...\"\n"
     "(or WARNING, CRITICAL, UNKNOWN), then '|' and the performance data: every supply and input\n"
     "tray in percent. The printer's critical alerts make it CRITICAL, its warning alerts\n"
     "WARNING; a supply or input tray level in the alert range of -w/-c or --tray-warning/\n"
     "--tray-critical makes it WARNING or CRITICAL; an empty input tray warns (--empty-tray). A\n"
     "level the printer reports only as unknown or as \"some remaining\" is never taken for 0 %.\n"
     "A printer that does not answer is CRITICAL; a model the library does not support and a\n"
     "command line that cannot be run are UNKNOWN.\n"
     "RANGE, in percent: N alerts outside 0..N, N: below N, ~:N above N, N:M outside N..M,\n"
     "@N:M inside N..M. So -w 20: warns below 20 %, while a bare -w 20 warns above 20 %."},
    {"help", Command::Help, 0, 1, "[COMMAND]", "help of the tool or of one command", ""},
};

const CommandWord* find_command(const std::string& word) {
    for (const CommandWord& c : kCommands) {
        if (word == c.text) return &c;
    }
    return nullptr;
}

// Extra state of one parse: options whose validity depends on the command,
// and the first sentence of an option value that was refused.
struct ParseState {
    bool filter_given = false;
    bool poll_option_given = false;
    bool serve_option_given = false;
    bool check_option_given = false;
    bool auth_pass_given = false;
    bool priv_pass_given = false;
    ParseResult first_failure;
};

using Apply = ParseResult (*)(ToolOptions*, ParseState*, const char*);

constexpr char kConnection[] = "Connection options";
constexpr char kSnmpV3[] =
    "SNMPv3 (default SNMPv1; a value left out keeps the library's built-in default)";
constexpr char kOutput[] = "Output";

// Where an option is shown: with every command, or with one command only
// (it is still accepted before the command word, and refused with others).
struct OptionEntry {
    const char* names;  // CLI11's form: "-h,--help"
    const char* value;  // the value's name in the help; null: a flag
    bool secret;        // the value is wiped from argv
    const char* group;
    Command only;       // Command::None: every command
    const char* description;
    Apply apply;
};

ParseResult set_word(const Word* words, std::size_t n, const char* option, const char* value,
                     const char* choices, std::int32_t* out) {
    if (!lookup_word(words, n, value, out))
        return fail(std::string(option) + " must be one of " + choices + ", not \"" + value + "\"");
    return {};
}

// A threshold range of `zil check`, read now so that a bad one is refused
// before the printer is asked.
ParseResult set_range(ParseState* s, const char* option, const char* value, std::string* out) {
    s->check_option_given = true;
    ThresholdRange range;
    std::string sentence;
    if (!parse_threshold_range(value, &range, &sentence)) return fail(std::string(option) + ": " + sentence);
    *out = value;
    return {};
}

ParseResult once(bool* given, const char* what) {
    if (*given) return fail(std::string("give the ") + what + " only once");
    *given = true;
    return {};
}

constexpr OptionEntry kOptions[] = {
    {"--community", "TEXT", false, kConnection, Command::None,
     "community for reads and discovery (default: the library's \"public\")",
     [](ToolOptions* o, ParseState*, const char* v) { o->community = v; return ParseResult{}; }},
    {"--write-community", "TEXT", false, kConnection, Command::None,
     "community for job cancelling (default: the library's \"private\")",
     [](ToolOptions* o, ParseState*, const char* v) { o->write_community = v; return ParseResult{}; }},
    {"--timeout", "MS", false, kConnection, Command::None, "wait per attempt in milliseconds (default 2000)",
     [](ToolOptions* o, ParseState*, const char* v) {
         o->timeout_given = true;
         if (!parse_int(v, 1, kMaxTimeoutMs, &o->timeout_ms))
             return fail("--timeout must be a number of milliseconds from 1 to " + std::to_string(kMaxTimeoutMs));
         return ParseResult{};
     }},
    {"--retries", "N", false, kConnection, Command::None, "further attempts after the first (default 1)",
     [](ToolOptions* o, ParseState*, const char* v) {
         o->timeout_given = true;
         if (!parse_int(v, 0, kMaxRetries, &o->retries))
             return fail("--retries must be a number from 0 to " + std::to_string(kMaxRetries));
         return ParseResult{};
     }},
    {"--protocol", "udp|udp6|ipx", false, kConnection, Command::None,
     "transport (default: from the address, udp for a host name with an IPv4\n"
     "address; UDP always goes to port 161)",
     [](ToolOptions* o, ParseState*, const char* v) {
         o->protocol_given = true;
         return set_word(kProtocols, std::size(kProtocols), "--protocol", v, "udp, udp6 or ipx", &o->protocol);
     }},
    {"--v3", nullptr, false, kSnmpV3, Command::None, "use SNMPv3 with the User-based Security Model",
     [](ToolOptions* o, ParseState*, const char*) { o->v3 = true; return ParseResult{}; }},
    {"--user", "NAME", false, kSnmpV3, Command::None, "security name",
     [](ToolOptions* o, ParseState*, const char* v) { o->user = v; return ParseResult{}; }},
    {"--level", "noauth|auth|priv", false, kSnmpV3, Command::None, "security level",
     [](ToolOptions* o, ParseState*, const char* v) {
         return set_word(kLevels, std::size(kLevels), "--level", v, "noauth, auth or priv", &o->level);
     }},
    {"--auth", "md5|sha", false, kSnmpV3, Command::None, "authentication protocol",
     [](ToolOptions* o, ParseState*, const char* v) {
         return set_word(kAuths, std::size(kAuths), "--auth", v, "md5, sha or none", &o->auth);
     }},
    {"--priv", "des|aes", false, kSnmpV3, Command::None, "privacy protocol",
     [](ToolOptions* o, ParseState*, const char* v) {
         return set_word(kPrivs, std::size(kPrivs), "--priv", v, "des, aes or none", &o->priv);
     }},
    {"--auth-pass", "TEXT", true, kSnmpV3, Command::None,
     "authentication pass phrase (visible to other users: prefer the next two)",
     [](ToolOptions* o, ParseState* s, const char* v) {
         o->auth_pass = v;
         return once(&s->auth_pass_given, "authentication pass phrase");
     }},
    {"--auth-pass-file", "FILE", false, kSnmpV3, Command::None,
     "read it from the first line of FILE ('-' for standard input)",
     [](ToolOptions* o, ParseState* s, const char* v) {
         o->auth_pass_file = v;
         return once(&s->auth_pass_given, "authentication pass phrase");
     }},
    {"--priv-pass", "TEXT", true, kSnmpV3, Command::None, "privacy pass phrase (see --auth-pass)",
     [](ToolOptions* o, ParseState* s, const char* v) {
         o->priv_pass = v;
         return once(&s->priv_pass_given, "privacy pass phrase");
     }},
    {"--priv-pass-file", "FILE", false, kSnmpV3, Command::None, "the same for the privacy pass phrase",
     [](ToolOptions* o, ParseState* s, const char* v) {
         o->priv_pass_file = v;
         return once(&s->priv_pass_given, "privacy pass phrase");
     }},
    {"--ask-pass", nullptr, false, kSnmpV3, Command::None,
     "ask on the terminal, without echo, for the pass phrases not given",
     [](ToolOptions* o, ParseState*, const char*) { o->ask_pass = true; return ParseResult{}; }},
    {"--context", "NAME", false, kSnmpV3, Command::None, "context name",
     [](ToolOptions* o, ParseState*, const char* v) { o->context = v; return ParseResult{}; }},
    {"--json", nullptr, false, kOutput, Command::None, "machine-readable output on standard output",
     [](ToolOptions* o, ParseState*, const char*) { o->json = true; return ParseResult{}; }},
    {"--debug", nullptr, false, kOutput, Command::None, "the library's log lines on standard error",
     [](ToolOptions* o, ParseState*, const char*) { o->debug = true; return ParseResult{}; }},
    {"-h,--help", nullptr, false, kOutput, Command::None, "this help",
     [](ToolOptions* o, ParseState*, const char*) { o->help = true; return ParseResult{}; }},
    {"--version", nullptr, false, kOutput, Command::None,
     "versions of the tool, the library, and the Net-SNMP and OpenSSL built in",
     [](ToolOptions* o, ParseState*, const char*) { o->version = true; return ParseResult{}; }},
    {"--filter", "all|active|done", false, "Jobs", Command::Jobs,
     "all jobs (default), jobs not finished, finished jobs",
     [](ToolOptions* o, ParseState* s, const char* v) {
         s->filter_given = true;
         std::int32_t f = 0;
         ParseResult r = set_word(kFilters, std::size(kFilters), "--filter", v, "all, active or done", &f);
         o->job_filter = static_cast<std::uint32_t>(f);
         return r;
     }},
    {"--oid-prefix", "OID", false, "Discovery", Command::Discover,
     "keep only printers whose sysObjectID starts with OID (repeatable)",
     [](ToolOptions* o, ParseState*, const char* v) {
         if (*v == '\0' || std::strlen(v) > 63) return fail("--oid-prefix must be an OID text of 1 to 63 characters");
         o->oid_prefixes.emplace_back(v);
         return ParseResult{};
     }},
    {"--prometheus-sd", "FILE", false, "Discovery", Command::Discover,
     "also write the printers found to FILE for Prometheus' file_sd_configs (replaced whole)",
     [](ToolOptions* o, ParseState*, const char* v) {
         if (*v == '\0') return fail("--prometheus-sd needs a file name");
         o->prometheus_sd = v;
         return ParseResult{};
     }},
    {"--targets", "FILE", false, "Targets", Command::Poll,
     "more targets, one a line ('#' starts a comment; '-' for standard input)",
     [](ToolOptions* o, ParseState* s, const char* v) {
         s->poll_option_given = true;
         if (*v == '\0') return fail("--targets needs a file name");
         o->targets_file = v;
         return ParseResult{};
     }},
    {"--parallel", "N", false, "Targets", Command::Poll, "printers read at the same time (default 32)",
     [](ToolOptions* o, ParseState* s, const char* v) {
         s->poll_option_given = true;
         if (!parse_int(v, 1, kMaxParallel, &o->parallel))
             return fail("--parallel must be a number from 1 to " + std::to_string(kMaxParallel));
         return ParseResult{};
     }},
    {"--max-targets", "N", false, "Targets", Command::Poll,
     "refuse more targets than N (default 65536, a /16)",
     [](ToolOptions* o, ParseState* s, const char* v) {
         s->poll_option_given = true;
         if (!parse_int(v, 1, kMaxMaxTargets, &o->max_targets))
             return fail("--max-targets must be a number from 1 to " + std::to_string(kMaxMaxTargets));
         return ParseResult{};
     }},
    {"--listen", "ADDRESS:PORT", false, "Exporter", Command::Serve,
     "where the exporter listens (default 127.0.0.1:9631; [IPV6]:PORT)",
     [](ToolOptions* o, ParseState* s, const char* v) {
         s->serve_option_given = true;
         if (*v == '\0') return fail("--listen needs ADDRESS:PORT");
         o->listen = v;
         return ParseResult{};
     }},
    {"--config", "FILE", false, "Exporter", Command::Serve,
     "SNMP modules of the probes (version, community or SNMPv3 user, pass-phrase files)",
     [](ToolOptions* o, ParseState* s, const char* v) {
         s->serve_option_given = true;
         if (*v == '\0') return fail("--config needs a file name");
         o->config_path = v;
         return ParseResult{};
     }},
    {"--workers", "N", false, "Exporter", Command::Serve,
     "probes at the same time; more get 503 at once (default 16)",
     [](ToolOptions* o, ParseState* s, const char* v) {
         s->serve_option_given = true;
         if (!parse_int(v, 1, kMaxServeWorkers, &o->workers))
             return fail("--workers must be a number from 1 to " + std::to_string(kMaxServeWorkers));
         return ParseResult{};
     }},
    {"-w,--warning", "RANGE", false, "Check", Command::Check,
     "supply level in percent that warns (default 20:, below 20 %)",
     [](ToolOptions* o, ParseState* s, const char* v) { return set_range(s, "--warning", v, &o->supply_warning); }},
    {"-c,--critical", "RANGE", false, "Check", Command::Check,
     "supply level in percent that is critical (default 5:, below 5 %)",
     [](ToolOptions* o, ParseState* s, const char* v) { return set_range(s, "--critical", v, &o->supply_critical); }},
    {"--tray-warning", "RANGE", false, "Check", Command::Check, "input tray level in percent that warns (default none)",
     [](ToolOptions* o, ParseState* s, const char* v) { return set_range(s, "--tray-warning", v, &o->tray_warning); }},
    {"--tray-critical", "RANGE", false, "Check", Command::Check,
     "input tray level in percent that is critical (default none)",
     [](ToolOptions* o, ParseState* s, const char* v) { return set_range(s, "--tray-critical", v, &o->tray_critical); }},
    {"--empty-tray", "ok|warning|critical", false, "Check", Command::Check,
     "state of an input tray with nothing left (default warning)",
     [](ToolOptions* o, ParseState* s, const char* v) {
         s->check_option_given = true;
         return set_word(kStates, std::size(kStates), "--empty-tray", v, "ok, warning or critical", &o->empty_tray);
     }},
    {"--web-config", "FILE", false, "Exporter", Command::Serve,
     "TLS and basic authentication, in the Prometheus exporters' web configuration format",
     [](ToolOptions* o, ParseState* s, const char* v) {
         s->serve_option_given = true;
         if (*v == '\0') return fail("--web-config needs a file name");
         o->web_config_path = v;
         return ParseResult{};
     }},
};

// Whether `command` takes a shared option: its help lists only those, and
// check_options refuses the others when given.
bool command_takes(Command command, const OptionEntry& entry) {
    const std::string names = entry.names;
    if (command == Command::Serve)  // SNMP settings come from its --config file
        return entry.group == std::string(kOutput) && names != "--json";
    if (command == Command::Check) return names != "--write-community" && names != "--json";
    return true;
}

constexpr char kToolFooter[] =
    "ADDRESS is an IPv4 or IPv6 address (IPv6 with a zone, fe80::1%eth0), a host name, or an\n"
    "IPX address (8 hexadecimal digits, ':', 12 hexadecimal digits); it goes without a port.\n\n"
    "'zil COMMAND --help' describes one command.";
constexpr char kExitCodes[] = "Exit codes: 0 success, 1 the library or the device reported a failure, 2 a usage error.";
constexpr char kCheckExitCodes[] = "Exit codes: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN (a usage error among them).";

const OptionEntry* find_entry(const std::string& name) {
    for (const OptionEntry& entry : kOptions) {
        const std::string names = std::string(",") + entry.names + ",";
        if (names.find("," + name + ",") != std::string::npos) return &entry;
    }
    return nullptr;
}

// The tool's help layout: usage first, a command's own options, then the
// options every command shares.
class HelpFormatter : public CLI::Formatter {
public:
    HelpFormatter() {
        column_width(30);
    }

    std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode mode) const override {
        const CLI::App* parent = app->get_parent();
        std::string text = "Usage: zil ";
        if (parent == nullptr) {
            text += "COMMAND [OPTIONS] [OPERANDS]\n" + app->get_description() + "\n";
            text += make_subcommands(app, mode) + "\n" + make_footer(app) + "\n";
            text += make_groups(app, mode);
        } else {
            const CommandWord* c = find_command(app->get_name());
            text += app->get_name() + " " + (c != nullptr ? c->usage : "") + "\n" + app->get_description() + "\n";
            text += make_groups(app, mode);
            text += shared_groups(parent, c != nullptr ? c->command : Command::None);
        }
        const bool check = parent != nullptr && app->get_name() == command_name(Command::Check);
        text += "\n" + std::string(check ? kCheckExitCodes : kExitCodes) + "\n";
        if (parent == nullptr) text += "'zil check' exits as a monitoring plugin: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN.\n";
        // CLI11 puts blank lines both before and after each group.
        for (std::size_t at; (at = text.find("\n\n\n")) != std::string::npos;) text.erase(at, 1);
        return text;
    }
    // One line per command: its name and operands, then the summary.
    std::string make_subcommand(const CLI::App* sub) const override {
        const CommandWord* c = find_command(sub->get_name());
        if (c == nullptr) return std::string();
        const std::string usage = c->usage;
        std::string text = "  " + sub->get_name() + " " + usage.substr(0, std::min(usage.find(" [OPTIONS]"),
                                                                               usage.find(" [-")));
        text.resize(std::max(text.size() + 1, get_column_width()), ' ');
        return text + c->summary + "\n";
    }
    // The tool's options that `command` takes, group by group.
    std::string shared_groups(const CLI::App* app, Command command) const {
        std::string text;
        for (const std::string& group : app->get_groups()) {
            if (group.empty()) continue;
            const std::vector<const CLI::Option*> opts = app->get_options([&](const CLI::Option* opt) {
                const OptionEntry* entry = find_entry(opt->get_name());
                return opt->get_group() == group && opt->nonpositional() && entry != nullptr &&
                       command_takes(command, *entry);
            });
            if (!opts.empty()) text += make_group(group, false, opts) + "\n";
        }
        return text;
    }
    std::string make_option_opts(const CLI::Option* opt) const override {
        return opt->get_option_text().empty() ? std::string() : " " + opt->get_option_text();
    }
};

void add_option(CLI::App* app, const OptionEntry& entry, bool shown, ToolOptions* o, ParseState* s) {
    // Callbacks run as each option is met, so a repeated option counts each
    // time and the first refused value is the one reported.
    auto apply = [&entry, o, s](const std::string& value) {
        ParseResult r = entry.apply(o, s, value.c_str());
        if (!r.ok && s->first_failure.ok) s->first_failure = std::move(r);
    };
    CLI::Option* opt = nullptr;
    if (entry.value == nullptr) {
        opt = app->add_flag_callback(entry.names, [apply] { apply(std::string()); }, entry.description);
        opt->disable_flag_override();
    } else {
        opt = app->add_option_function<std::string>(entry.names, apply, entry.description);
        opt->option_text(entry.value);
    }
    opt->trigger_on_parse();
    opt->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    opt->group(shown ? entry.group : "");
}

// The command line as CLI11 sees it: the shared options on the tool, each
// command's own options on its sub-command (and hidden on the tool, so that
// they may stand before the command word).
std::unique_ptr<CLI::App> build_app(ToolOptions* o, ParseState* s, std::vector<std::string>* operands) {
    auto app = std::make_unique<CLI::App>("Finds Lumaset printers and reads their state over SNMP.", "zil");
    app->formatter(std::make_shared<HelpFormatter>());
    app->set_help_flag();
    app->allow_extras();
    app->require_subcommand(0, 1);
    app->footer(kToolFooter);
    for (const OptionEntry& entry : kOptions) add_option(app.get(), entry, entry.only == Command::None, o, s);
    for (const CommandWord& c : kCommands) {
        CLI::App* sub = app->add_subcommand(c.text, c.summary);
        sub->description(c.description);
        sub->group("Commands");
        sub->fallthrough();
        sub->add_option("operands", *operands)->group("");
        for (const OptionEntry& entry : kOptions) {
            if (entry.only == c.command) add_option(sub, entry, true, o, s);
        }
    }
    return app;
}

void wipe(char* text) {
    // volatile: the compiler must not drop the stores as dead.
    for (volatile char* p = text; *p != '\0'; ++p) *p = '\0';
}

// Walks the options of argv as CLI11 reads them: calls `each(i, entry, eq)`
// for an option argv[i] (entry null when unknown; eq the position of its '='
// or npos) and returns the index of the "--" that ends the options, or argc.
template <typename Each>
int walk_options(int argc, char** argv, Each each) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") return i;
        if (arg.size() < 2 || arg[0] != '-') continue;
        const bool long_form = arg.rfind("--", 0) == 0;
        const std::size_t eq = long_form ? arg.find('=') : std::string::npos;
        const OptionEntry* entry = find_entry(arg.substr(0, eq));
        each(i, entry, eq);
        if (entry != nullptr && entry->value != nullptr && eq == std::string::npos) ++i;  // its value
    }
    return argc;
}

// Pass phrases given on the command line, wiped once CLI11 has its copy.
void wipe_secrets(int argc, char** argv) {
    walk_options(argc, argv, [argc, argv](int i, const OptionEntry* entry, std::size_t eq) {
        if (entry == nullptr || !entry->secret) return;
        if (eq != std::string::npos) wipe(argv[i] + eq + 1);
        else if (i + 1 < argc) wipe(argv[i + 1]);
    });
}

// CLI11's refusals in the tool's sentences. ArgumentMismatch starts with the
// option's name; a flag given a value names the flag without its dashes.
std::string sentence_of(const CLI::ParseError& e) {
    const std::string what = e.what();
    const std::size_t override_at = what.find(" was given a disallowed flag override");
    if (override_at != std::string::npos) {
        const std::string name = what.substr(0, override_at);
        return (name.size() == 1 ? "-" : "--") + name + " takes no value";
    }
    const std::size_t colon = what.find(':');
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr && colon != std::string::npos &&
        what.find("required") != std::string::npos)
        return what.substr(0, colon) + " needs a value";
    return what + "; see 'zil --help'";
}

ParseResult parse_with_cli11(int argc, char** argv, ToolOptions* out) {
    ParseState state;
    std::unique_ptr<CLI::App> app = build_app(out, &state, &out->operands);
    // "--" ends the options here, wherever it stands: CLI11 hands the words
    // after it to the tool rather than to the command once the command has
    // an operand, so they are kept aside and added as operands.
    // CLI11 takes "--json=true" as the flag itself; every value is refused.
    std::string flag_with_value;
    const int end = walk_options(argc, argv, [argv, &flag_with_value](int i, const OptionEntry* entry, std::size_t eq) {
        if (entry != nullptr && entry->value == nullptr && eq != std::string::npos && flag_with_value.empty())
            flag_with_value = std::string(argv[i], eq);
    });
    if (!flag_with_value.empty()) return fail(flag_with_value + " takes no value");
    try {
        app->parse(end, argv);
    } catch (const CLI::ParseError& e) {
        return fail(sentence_of(e));
    }
    for (const std::string& extra : app->remaining()) {
        if (extra.size() > 1 && extra[0] == '-') {
            return fail("unknown option " + extra.substr(0, extra.find('=')) + "; see 'zil --help'");
        }
    }
    // A word CLI11 could not place stood where the command word belongs.
    if (!app->remaining().empty())
        return fail("unknown command \"" + app->remaining().front() + "\"; see 'zil --help'");
    for (const CLI::App* sub : app->get_subcommands()) out->command = find_command(sub->get_name())->command;
    int rest = end + 1;
    if (out->command == Command::None && rest < argc) {
        // "zil -- status ADDRESS": the command word after the options.
        const CommandWord* c = find_command(argv[rest]);
        if (c == nullptr) return fail("unknown command \"" + std::string(argv[rest]) + "\"; see 'zil --help'");
        out->command = c->command;
        ++rest;
    }
    for (int i = rest; i < argc; ++i) out->operands.emplace_back(argv[i]);
    if (!state.first_failure.ok) return state.first_failure;

    if (out->help || out->version) return {};
    if (out->command == Command::None) return fail("no command given; see 'zil --help'");
    const CommandWord* c = find_command(command_name(out->command));
    const std::string cmd = c->text;
    if (out->operands.size() < c->min_operands)
        return fail("'zil " + cmd + "' needs more operands; see 'zil " + cmd + " --help'");
    if (out->operands.size() > c->max_operands)
        return fail("'zil " + cmd + "' got too many operands; see 'zil " + cmd + " --help'");
    if (out->command == Command::Help && !out->operands.empty()) {
        const CommandWord* topic = find_command(out->operands[0]);
        if (topic == nullptr) return fail("no help for \"" + out->operands[0] + "\"; see 'zil --help'");
    }
    if (state.filter_given && out->command != Command::Jobs) return fail("--filter belongs to 'zil jobs'");
    if (!out->oid_prefixes.empty() && out->command != Command::Discover)
        return fail("--oid-prefix belongs to 'zil discover'");
    if (!out->prometheus_sd.empty() && out->command != Command::Discover)
        return fail("--prometheus-sd belongs to 'zil discover'");
    if (state.poll_option_given && out->command != Command::Poll)
        return fail("--targets, --parallel and --max-targets belong to 'zil poll'");
    if (state.serve_option_given && out->command != Command::Serve)
        return fail("--listen, --config, --workers and --web-config belong to 'zil serve'");
    if (state.check_option_given && out->command != Command::Check)
        return fail("-w, -c, --tray-warning, --tray-critical and --empty-tray belong to 'zil check'");
    return {};
}

}  // namespace

const char* command_name(Command command) {
    for (const CommandWord& c : kCommands) {
        if (c.command == command) return c.text;
    }
    return "";
}

Command command_from_word(const std::string& word) {
    const CommandWord* c = find_command(word);
    return c != nullptr ? c->command : Command::None;
}

Command command_in_arguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") return i + 1 < argc ? command_from_word(argv[i + 1]) : Command::None;
        if (arg.size() < 2 || arg[0] != '-') return command_from_word(arg);
        const std::size_t eq = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        const OptionEntry* entry = find_entry(arg.substr(0, eq));
        if (entry != nullptr && entry->value != nullptr && eq == std::string::npos) ++i;  // its value
    }
    return Command::None;
}

ParseResult parse_arguments(int argc, char** argv, ToolOptions* out) {
    ParseResult r;
    try {
        r = parse_with_cli11(argc, argv, out);
    } catch (const std::exception& e) {
        r = fail(std::string("cannot read the command line: ") + e.what());
    }
    wipe_secrets(argc, argv);
    return r;
}

ParseResult check_options(const ToolOptions& o) {
    if (o.community.size() > kMaxCommunity)
        return fail("--community must be at most " + std::to_string(kMaxCommunity) + " characters");
    if (o.write_community.size() > kMaxCommunity)
        return fail("--write-community must be at most " + std::to_string(kMaxCommunity) + " characters");
    if (o.command != Command::Help && o.command != Command::Cancel) {
        for (const std::string& operand : o.operands) {
            if (operand.empty() || operand.size() > kMaxAddress)
                return fail("a printer address must be 1 to " + std::to_string(kMaxAddress) + " characters");
        }
    }
    if (o.command == Command::Cancel && (o.operands[0].empty() || o.operands[0].size() > kMaxAddress))
        return fail("a printer address must be 1 to " + std::to_string(kMaxAddress) + " characters");
    if (o.command == Command::Cancel && o.operands[1].empty()) return fail("the job identifier is empty");

    const bool any_v3 = !o.user.empty() || o.level >= 0 || o.auth >= 0 || o.priv >= 0 || !o.auth_pass.empty() ||
                        !o.priv_pass.empty() || !o.auth_pass_file.empty() || !o.priv_pass_file.empty() ||
                        o.ask_pass || !o.context.empty();
    if (o.command == Command::Serve &&
        (o.v3 || any_v3 || !o.community.empty() || !o.write_community.empty() || o.timeout_given))
        return fail("the SNMP settings of 'zil serve' come from its --config file");
    if (o.command == Command::Serve && o.protocol_given)
        return fail("--protocol does not apply to 'zil serve': the form of each target's address gives it");
    if ((o.command == Command::Serve || o.command == Command::Check) && o.json)
        return fail(std::string("--json does not apply to 'zil ") + command_name(o.command) + "'");
    if (o.command == Command::Check && !o.write_community.empty())
        return fail("--write-community does not apply to 'zil check', which only reads");
    if (any_v3 && !o.v3)
        return fail("SNMPv3 options (--user, --level, --auth, --priv, pass phrases, --context) need --v3");
    if (o.user.size() > kMaxUser) return fail("--user must be at most " + std::to_string(kMaxUser) + " characters");
    if (o.context.size() > kMaxContext)
        return fail("--context must be at most " + std::to_string(kMaxContext) + " characters");
    // The values themselves never appear in a message.
    for (const auto& [pass, what] : {std::pair{&o.auth_pass, "authentication"}, std::pair{&o.priv_pass, "privacy"}}) {
        if (!pass->empty() && (pass->size() < kMinPass || pass->size() > kMaxPass))
            return fail(std::string("the ") + what + " pass phrase must be " + std::to_string(kMinPass) + " to " +
                        std::to_string(kMaxPass) + " characters long");
    }
    return {};
}

std::string help_text(Command command) {
    try {
        ToolOptions o;
        ParseState s;
        std::vector<std::string> operands;
        std::unique_ptr<CLI::App> app = build_app(&o, &s, &operands);
        if (command == Command::None || command == Command::Help) return app->help();
        return app->get_subcommand(command_name(command))->help();
    } catch (const std::exception& e) {
        return std::string("zil: cannot make the help text: ") + e.what() + "\n";
    }
}

}  // namespace zil_tool
