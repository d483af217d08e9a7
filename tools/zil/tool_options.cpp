#include "tool_options.h"

#include <charconv>
#include <cstring>
#include <iterator>

namespace zil_tool {

namespace {

// Field sizes of the library's records and commands (texts with their NUL).
constexpr std::size_t kMaxCommunity = 255;
constexpr std::size_t kMaxAddress = 63;
constexpr std::size_t kMaxUser = 63;
constexpr std::size_t kMaxPass = 63;
constexpr std::size_t kMinPass = 8;  // shorter pass phrases cannot be turned into SNMPv3 keys
constexpr std::size_t kMaxContext = 511;

constexpr std::int32_t kMaxTimeoutMs = 600000;
constexpr std::int32_t kMaxRetries = 100;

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

struct CommandWord {
    const char* text;
    Command command;
    std::size_t min_operands;
    std::size_t max_operands;
};

constexpr CommandWord kCommands[] = {
    {"help", Command::Help, 0, 1},       {"discover", Command::Discover, 0, 1},
    {"status", Command::Status, 1, 1},   {"jobs", Command::Jobs, 1, 1},
    {"cancel", Command::Cancel, 2, 2},   {"charset", Command::Charset, 1, 1},
};

const CommandWord* find_command(const std::string& word) {
    for (const CommandWord& c : kCommands) {
        if (word == c.text) return &c;
    }
    return nullptr;
}

// Extra state of one parse: options whose validity depends on the command.
struct ParseState {
    bool filter_given = false;
    bool auth_pass_given = false;
    bool priv_pass_given = false;
};

using Apply = ParseResult (*)(ToolOptions*, ParseState*, const char*);

struct OptionSpec {
    const char* name;
    bool takes_value;
    bool secret;  // the value is wiped from argv
    Apply apply;
};

ParseResult set_word(const Word* words, std::size_t n, const char* option, const char* value,
                     const char* choices, std::int32_t* out) {
    if (!lookup_word(words, n, value, out))
        return fail(std::string(option) + " must be one of " + choices + ", not \"" + value + "\"");
    return {};
}

ParseResult once(bool* given, const char* what) {
    if (*given) return fail(std::string("give the ") + what + " only once");
    *given = true;
    return {};
}

constexpr OptionSpec kOptions[] = {
    {"--help", false, false, [](ToolOptions* o, ParseState*, const char*) { o->help = true; return ParseResult{}; }},
    {"-h", false, false, [](ToolOptions* o, ParseState*, const char*) { o->help = true; return ParseResult{}; }},
    {"--json", false, false, [](ToolOptions* o, ParseState*, const char*) { o->json = true; return ParseResult{}; }},
    {"--debug", false, false, [](ToolOptions* o, ParseState*, const char*) { o->debug = true; return ParseResult{}; }},
    {"--community", true, false,
     [](ToolOptions* o, ParseState*, const char* v) { o->community = v; return ParseResult{}; }},
    {"--write-community", true, false,
     [](ToolOptions* o, ParseState*, const char* v) { o->write_community = v; return ParseResult{}; }},
    {"--timeout", true, false,
     [](ToolOptions* o, ParseState*, const char* v) {
         if (!parse_int(v, 1, kMaxTimeoutMs, &o->timeout_ms))
             return fail("--timeout must be a number of milliseconds from 1 to " + std::to_string(kMaxTimeoutMs));
         return ParseResult{};
     }},
    {"--retries", true, false,
     [](ToolOptions* o, ParseState*, const char* v) {
         if (!parse_int(v, 0, kMaxRetries, &o->retries))
             return fail("--retries must be a number from 0 to " + std::to_string(kMaxRetries));
         return ParseResult{};
     }},
    {"--protocol", true, false,
     [](ToolOptions* o, ParseState*, const char* v) {
         o->protocol_given = true;
         return set_word(kProtocols, std::size(kProtocols), "--protocol", v, "udp, udp6 or ipx", &o->protocol);
     }},
    {"--v3", false, false, [](ToolOptions* o, ParseState*, const char*) { o->v3 = true; return ParseResult{}; }},
    {"--user", true, false, [](ToolOptions* o, ParseState*, const char* v) { o->user = v; return ParseResult{}; }},
    {"--level", true, false,
     [](ToolOptions* o, ParseState*, const char* v) {
         return set_word(kLevels, std::size(kLevels), "--level", v, "noauth, auth or priv", &o->level);
     }},
    {"--auth", true, false,
     [](ToolOptions* o, ParseState*, const char* v) {
         return set_word(kAuths, std::size(kAuths), "--auth", v, "md5, sha or none", &o->auth);
     }},
    {"--priv", true, false,
     [](ToolOptions* o, ParseState*, const char* v) {
         return set_word(kPrivs, std::size(kPrivs), "--priv", v, "des, aes or none", &o->priv);
     }},
    {"--auth-pass", true, true,
     [](ToolOptions* o, ParseState* s, const char* v) {
         o->auth_pass = v;
         return once(&s->auth_pass_given, "authentication pass phrase");
     }},
    {"--auth-pass-file", true, false,
     [](ToolOptions* o, ParseState* s, const char* v) {
         o->auth_pass_file = v;
         return once(&s->auth_pass_given, "authentication pass phrase");
     }},
    {"--priv-pass", true, true,
     [](ToolOptions* o, ParseState* s, const char* v) {
         o->priv_pass = v;
         return once(&s->priv_pass_given, "privacy pass phrase");
     }},
    {"--priv-pass-file", true, false,
     [](ToolOptions* o, ParseState* s, const char* v) {
         o->priv_pass_file = v;
         return once(&s->priv_pass_given, "privacy pass phrase");
     }},
    {"--ask-pass", false, false,
     [](ToolOptions* o, ParseState*, const char*) { o->ask_pass = true; return ParseResult{}; }},
    {"--context", true, false,
     [](ToolOptions* o, ParseState*, const char* v) { o->context = v; return ParseResult{}; }},
    {"--filter", true, false,
     [](ToolOptions* o, ParseState* s, const char* v) {
         s->filter_given = true;
         std::int32_t f = 0;
         ParseResult r = set_word(kFilters, std::size(kFilters), "--filter", v, "all, active or done", &f);
         o->job_filter = static_cast<std::uint32_t>(f);
         return r;
     }},
    {"--oid-prefix", true, false,
     [](ToolOptions* o, ParseState*, const char* v) {
         if (*v == '\0' || std::strlen(v) > 63) return fail("--oid-prefix must be an OID text of 1 to 63 characters");
         o->oid_prefixes.emplace_back(v);
         return ParseResult{};
     }},
};

const OptionSpec* find_option(const std::string& name) {
    for (const OptionSpec& conf : kOptions) {
        if (name == conf.name) return &conf;
    }
    return nullptr;
}

void wipe(char* text) {
    // volatile: the compiler must not drop the stores as dead.
    for (volatile char* p = text; *p != '\0'; ++p) *p = '\0';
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

ParseResult parse_arguments(int argc, char** argv, ToolOptions* out) {
    ParseState state;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (!options_ended && arg == "--") {
            options_ended = true;
            continue;
        }
        if (!options_ended && arg.size() > 1 && arg[0] == '-') {
            std::string name = arg;
            const char* value = nullptr;
            char* value_storage = nullptr;
            const std::size_t eq = arg.find('=');
            if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
                name = arg.substr(0, eq);
                value_storage = argv[i] + eq + 1;
                value = value_storage;
            }
            const OptionSpec* conf = find_option(name);
            if (conf == nullptr) return fail("unknown option " + name + "; see 'zil --help'");
            if (!conf->takes_value && value != nullptr) return fail(name + " takes no value");
            if (conf->takes_value && value == nullptr) {
                if (i + 1 >= argc) return fail(name + " needs a value");
                value_storage = argv[++i];
                value = value_storage;
            }
            ParseResult r = conf->apply(out, &state, value != nullptr ? value : "");
            if (conf->secret && value_storage != nullptr) wipe(value_storage);
            if (!r.ok) return r;
            continue;
        }
        if (out->command == Command::None) {
            const CommandWord* c = find_command(arg);
            if (c == nullptr) return fail("unknown command \"" + arg + "\"; see 'zil --help'");
            out->command = c->command;
            continue;
        }
        out->operands.push_back(arg);
    }

    if (out->help) return {};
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
    return {};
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
    if (any_v3 && !o.v3) return fail("SNMPv3 options (--user, --level, --auth, --priv, pass phrases, --context) need --v3");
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
    static const char kCommon[] =
        "Connection options:\n"
        "  --community TEXT        community for reads and discovery (default: the library's \"public\")\n"
        "  --write-community TEXT  community for job cancelling (default: the library's \"private\")\n"
        "  --timeout MS            wait per attempt in milliseconds (default 2000)\n"
        "  --retries N             further attempts after the first (default 1)\n"
        "  --protocol udp|udp6|ipx transport (default: from the address, udp for a host name with an IPv4\n"
        "                          address; UDP always goes to port 161)\n"
        "SNMPv3 (default SNMPv1; a value left out keeps the library's built-in default):\n"
        "  --v3                    use SNMPv3 with the User-based Security Model\n"
        "  --user NAME             security name\n"
        "  --level noauth|auth|priv\n"
        "  --auth md5|sha          authentication protocol\n"
        "  --priv des|aes          privacy protocol\n"
        "  --auth-pass TEXT        authentication pass phrase (visible to other users: prefer the next two)\n"
        "  --auth-pass-file FILE   read it from the first line of FILE ('-' for standard input)\n"
        "  --priv-pass TEXT, --priv-pass-file FILE   the same for the privacy pass phrase\n"
        "  --ask-pass              ask on the terminal, without echo, for the pass phrases not given\n"
        "  --context NAME          context name\n"
        "Output:\n"
        "  --json                  machine-readable output on standard output\n"
        "  --debug                 the library's log lines on standard error\n"
        "  --help, -h              this help\n"
        "Exit codes: 0 success, 1 the library or the device reported a failure, 2 a usage error.\n";
    std::string text;
    switch (command) {
    case Command::None:
    case Command::Help:
        text =
            "Usage: zil COMMAND [OPTIONS] [OPERANDS]\n"
            "Finds Lumaset printers and reads their state over SNMP.\n\n"
            "Commands:\n"
            "  discover [ADDRESS]       find supported printers (broadcast, or directed at ADDRESS)\n"
            "  status ADDRESS           printer state, trays, toner, alerts, storage, devices, options\n"
            "  jobs ADDRESS             the printer's jobs\n"
            "  cancel ADDRESS JOB       cancel a job by its identifier\n"
            "  charset ADDRESS          character sets of the printer's texts\n"
            "  help [COMMAND]           help of the tool or of one command\n\n"
            "ADDRESS is an IPv4 or IPv6 address (IPv6 with a zone, fe80::1%eth0), a host name, or an\n"
            "IPX address (8 hexadecimal digits, ':', 12 hexadecimal digits); it goes without a port.\n\n"
            "'zil COMMAND --help' describes one command.\n\n";
        break;
    case Command::Discover:
        text =
            "Usage: zil discover [ADDRESS] [OPTIONS]\n"
            "Sends one SNMP request for sysObjectID and lists the supported printers that answer.\n"
            "Without ADDRESS it goes to the broadcast address 255.255.255.255 (udp) or the all-nodes\n"
            "group ff02::1 (udp6); IPX needs an explicit network address. Discovery listens for\n"
            "(retries + 1) x timeout.\n"
            "  --oid-prefix OID        keep only printers whose sysObjectID starts with OID (repeatable)\n\n";
        break;
    case Command::Status:
        text =
            "Usage: zil status ADDRESS [OPTIONS]\n"
            "Opens the printer at ADDRESS and shows its status and detected errors, input and output\n"
            "trays, toner levels, alerts, storage, host devices and options. A section that cannot be\n"
            "read is reported and the others are still shown (exit code 1).\n\n";
        break;
    case Command::Jobs:
        text =
            "Usage: zil jobs ADDRESS [--filter all|active|done] [OPTIONS]\n"
            "Lists the printer's jobs. Job identifiers are shown with \\xHH for bytes that are not\n"
            "printable text; 'zil cancel' accepts them in that form.\n"
            "  --filter all|active|done  all jobs (default), jobs not finished, finished jobs\n\n";
        break;
    case Command::Cancel:
        text =
            "Usage: zil cancel ADDRESS JOB [OPTIONS]\n"
            "Cancels the job whose identifier is JOB (as 'zil jobs' shows it; \\xHH stands for one\n"
            "byte, \\\\ for a backslash). Uses the write community. Put '--' before a JOB that\n"
            "starts with '-'.\n\n";
        break;
    case Command::Charset:
        text =
            "Usage: zil charset ADDRESS [OPTIONS]\n"
            "Shows the character set of the Printer MIB texts and of the vendor's job texts\n"
            "(IANA MIBenum numbers, with their names where known).\n\n";
        break;
    }
    return text + kCommon;
}

}  // namespace zil_tool
