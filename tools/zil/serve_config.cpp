/*
 * Turns the text of a configuration file into a ServeConfig. load_serve_config reads the file and
 * works out the directory for relative paths, then hands both to parse_serve_config, which runs
 * one Parser. The Parser works in two passes: it first collects the lines into PendingModule
 * records, then checks each module as a whole and reads its pass phrase files. The first problem
 * ends the run with one sentence in the caller's error string, and the caller's configuration is
 * replaced only when everything succeeded.
 */
#include "serve_config.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

#include "option_limits.h"
#include "secret_input.h"
#include "zil.h"

namespace zil_tool {

namespace {

constexpr std::size_t kMaxConfigBytes = 1 << 20;

struct Word {
    const char* text;
    std::int32_t value;
};

constexpr Word kVersions[] = {{"1", ZIL_SNMP_V1}, {"2c", ZIL_SNMP_V2C}, {"3", ZIL_SNMP_V3}};
// Each level has two accepted spellings that give the same number, so `authPriv` and `priv` both
// store 2. finish() compares these numbers, so their order matters: a higher one needs more pass
// phrases.
constexpr Word kLevels[] = {{"noAuthNoPriv", 0}, {"noauth", 0}, {"authNoPriv", 1},
                            {"auth", 1},         {"authPriv", 2}, {"priv", 2}};
constexpr Word kAuths[] = {{"none", 0}, {"md5", 1}, {"sha", 2}};
constexpr Word kPrivs[] = {{"none", 0}, {"des", 1}, {"aes", 2}};

// The match is exact, including case: `SHA` is not `sha`. On a miss *out keeps its old value.
template <std::size_t N>
bool lookup(const Word (&words)[N], const std::string& text, std::int32_t* out) {
    for (const Word& w : words) {
        if (text == w.text) {
            *out = w.value;
            return true;
        }
    }
    return false;
}

// Accepts a plain decimal number only. from_chars takes no leading blank or plus sign, reports
// overflow through ec, and leaves `end` at the first character it did not use, so `2000ms` is
// refused because `end` stops before the m. *out is written only on success.
bool parse_number(const std::string& text, std::int32_t min, std::int32_t max, std::int32_t* out) {
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value < min || value > max)
        return false;
    *out = value;
    return true;
}

// Stripping '\r' as well lets files with Windows line ends through, since getline cuts at '\n'
// alone. A string of nothing but blanks becomes empty.
std::string trim(const std::string& s) {
    const std::size_t begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return std::string();
    return s.substr(begin, s.find_last_not_of(" \t\r") - begin + 1);
}

bool valid_module_name(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// Writes through a volatile pointer, because a compiler may drop plain writes to memory that is
// not read again. The clear() has to come last: the loop needs the old size.
void wipe(std::string& s) {
    volatile char* p = s.data();
    for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
}

// Where each module's settings came from, for sentences about a whole module.
struct PendingModule {
    SnmpModule module;
    int line = 0;
    std::vector<std::string> keys;       // settings given, to refuse repeats
    std::vector<int> v3_lines;           // lines of SNMPv3-only settings
    // 0 means no community was given; real lines count from 1. An empty `community =` still sets
    // it, so finish() can tell an empty setting from an absent one.
    int community_line = 0;
    // Paths, not the phrases themselves; finish() reads the files.
    std::string auth_pass_file, priv_pass_file;
};

// Good for one run, as modules_ is never emptied. It keeps references to the source name and base
// directory, so both strings must outlive it.
class Parser {
public:
    Parser(const std::string& source, const std::string& base_dir, std::string* error)
        : source_(source), base_dir_(base_dir), error_(error) {}

    bool run(const std::string& text, ServeConfig* config) {
        std::istringstream in(text);
        std::string raw;
        int number = 0;
        while (std::getline(in, raw)) {
            ++number;
            if (!line(trim(raw), number)) return false;
        }
        if (modules_.empty()) return fail_file("no module: add a [NAME] line and its settings");
        // Built aside, so a module that fails in finish() leaves *config untouched. File order is
        // kept, which makes the first module of the file the one find() gives for an empty name.
        ServeConfig result;
        for (PendingModule& m : modules_) {
            if (!finish(m)) return false;
            result.modules.push_back(m.module);
        }
        *config = std::move(result);
        return true;
    }

private:
    bool fail(int line, const std::string& sentence) {
        *error_ = source_ + " line " + std::to_string(line) + ": " + sentence;
        return false;
    }
    bool fail_file(const std::string& sentence) {
        *error_ = source_ + ": " + sentence;
        return false;
    }

    bool line(const std::string& text, int number) {
        if (text.empty() || text[0] == '#' || text[0] == ';') return true;
        if (text[0] == '[') {
            // A lone `[` fails here, since its last character is not `]`. What passes has at least
            // two characters, so size() - 2 below cannot wrap; `[]` gives an empty name, which the
            // name check refuses.
            if (text.back() != ']') return fail(number, "a module line is [NAME]");
            const std::string name = trim(text.substr(1, text.size() - 2));
            if (!valid_module_name(name))
                return fail(number, "a module name is 1 to 64 letters, digits, '_', '-' or '.'");
            for (const PendingModule& m : modules_)
                if (m.module.name == name)
                    return fail(number, "the module " + name + " is already defined on line " + std::to_string(m.line));
            modules_.emplace_back();
            modules_.back().module.name = name;
            modules_.back().line = number;
            return true;
        }
        // Only the first '=' splits the line, so a value may contain more of them: `community =
        // a=b` gives `a=b`. A '#' after the value is not a comment but part of it.
        const std::size_t eq = text.find('=');
        if (eq == std::string::npos) return fail(number, "expected KEY = VALUE, a [MODULE] line or a comment");
        const std::string key = trim(text.substr(0, eq));
        const std::string value = trim(text.substr(eq + 1));
        if (modules_.empty()) return fail(number, "the setting " + key + " comes before any [MODULE] line");
        return setting(modules_.back(), key, value, number);
    }

    // Stores one value in the module being filled, the last one opened. Checks here concern the
    // single line; whether settings go together is left to finish(), so `user` may stand before
    // `version = 3`.
    bool setting(PendingModule& m, const std::string& key, const std::string& value, int number) {
        for (const std::string& k : m.keys)
            if (k == key) return fail(number, "the setting " + key + " is given twice in module " + m.module.name);
        m.keys.push_back(key);
        SnmpModule& s = m.module;
        // Notes the line instead of refusing it at once, because the module's version may still
        // follow further down.
        auto v3_only = [&] { m.v3_lines.push_back(number); };
        if (key == "version") {
            if (!lookup(kVersions, value, &s.version)) return fail(number, "version must be 1, 2c or 3");
        } else if (key == "community") {
            if (value.size() > kMaxCommunity)
                return fail(number, "the community must be at most " + std::to_string(kMaxCommunity) + " bytes");
            s.community = value;
            m.community_line = number;
        } else if (key == "user") {
            if (value.size() > kMaxUser)
                return fail(number, "the user name must be at most " + std::to_string(kMaxUser) + " bytes");
            s.user = value;
            v3_only();
        } else if (key == "level") {
            if (!lookup(kLevels, value, &s.level))
                return fail(number, "level must be noAuthNoPriv, authNoPriv or authPriv");
            v3_only();
        } else if (key == "auth") {
            if (!lookup(kAuths, value, &s.auth)) return fail(number, "auth must be md5, sha or none");
            v3_only();
        } else if (key == "priv") {
            if (!lookup(kPrivs, value, &s.priv)) return fail(number, "priv must be des, aes or none");
            v3_only();
        } else if (key == "auth_pass_file" || key == "priv_pass_file") {
            // An absolute path, or one with an empty base directory, is kept as it is. Otherwise
            // the base goes in front: `office.auth` with base `/etc/zil` becomes
            // `/etc/zil/office.auth`.
            if (value.empty()) return fail(number, key + " needs a file name");
            (key == "auth_pass_file" ? m.auth_pass_file : m.priv_pass_file) =
                value[0] == '/' || base_dir_.empty() ? value : base_dir_ + "/" + value;
            v3_only();
        } else if (key == "context") {
            if (value.size() > kMaxContext)
                return fail(number, "the context must be at most " + std::to_string(kMaxContext) + " bytes");
            s.context = value;
            v3_only();
        } else if (key == "timeout") {
            if (!parse_number(value, 1, kMaxTimeoutMs, &s.timeout_ms))
                return fail(number, "timeout must be a number of milliseconds from 1 to " +
                                        std::to_string(kMaxTimeoutMs));
        } else if (key == "retries") {
            if (!parse_number(value, 0, kMaxRetries, &s.retries))
                return fail(number, "retries must be a number from 0 to " + std::to_string(kMaxRetries));
        } else {
            return fail(number, "unknown setting " + key +
                                    ": the settings are version, community, user, level, auth, priv, "
                                    "auth_pass_file, priv_pass_file, context, timeout and retries");
        }
        return true;
    }

    // Checks that need the whole module, and reads its pass phrase files.
    bool finish(PendingModule& m) {
        SnmpModule& s = m.module;
        // A module without a version line counts as version 1 here, so a single SNMPv3 setting in
        // it is an error, reported at the first such line.
        if (s.version != ZIL_SNMP_V3) {
            if (!m.v3_lines.empty())
                return fail(m.v3_lines.front(), "SNMPv3 settings need version = 3 in module " + s.name);
            return true;
        }
        if (m.community_line != 0)
            return fail(m.community_line, "a community is for versions 1 and 2c, not for module " + s.name);
        // Holds references into the module, so that one loop body can serve both phrases and read
        // each straight into its final place.
        struct Phrase {
            const std::string& path;
            std::string& secret;
            const char* what;
        };
        for (const Phrase p : {Phrase{m.auth_pass_file, s.auth_pass, "authentication"},
                               Phrase{m.priv_pass_file, s.priv_pass, "privacy"}}) {
            if (p.path.empty()) continue;
            std::string why;
            if (!read_secret_file(p.path, &p.secret, &why)) return fail_file("module " + s.name + ": " + why);
            // The length is checked before the phrase can reach the result. A phrase of the wrong
            // length is wiped, and the sentence gives the limits and the path but not the text.
            if (p.secret.size() < kMinPass || p.secret.size() > kMaxPass) {
                wipe(p.secret);
                return fail_file("module " + s.name + ": the " + p.what + " pass phrase in " + p.path + " must be " +
                                 std::to_string(kMinPass) + " to " + std::to_string(kMaxPass) +
                                 " characters long");
            }
        }
        // A level left out stays at -1 and asks for no file. `level = auth` (1) needs the first
        // file, `level = priv` (2) needs both. Files given without a level are still read and
        // checked above.
        if (s.level >= 1 && m.auth_pass_file.empty())
            return fail_file("module " + s.name + ": its level needs auth_pass_file");
        if (s.level >= 2 && m.priv_pass_file.empty())
            return fail_file("module " + s.name + ": its level needs priv_pass_file");
        return true;
    }

    const std::string& source_;
    const std::string& base_dir_;
    std::string* error_;
    std::vector<PendingModule> modules_;
};

}  // namespace

// Runs for every copy. The declared copy constructor leaves the type without an implicit move, so
// a growing vector copies its modules and destroys the old ones, which wipes their phrases here.
SnmpModule::~SnmpModule() {
    wipe(auth_pass);
    wipe(priv_pass);
}

// The pointer leads into `modules` and holds only while that vector is neither changed nor
// destroyed. Names compare exactly, including case.
const SnmpModule* ServeConfig::find(const std::string& name) const {
    if (name.empty()) return modules.empty() ? nullptr : &modules.front();
    for (const SnmpModule& m : modules)
        if (m.name == name) return &m;
    return nullptr;
}

std::string ServeConfig::module_names() const {
    std::string names;
    for (const SnmpModule& m : modules) names += (names.empty() ? "" : ", ") + m.name;
    return names;
}

ServeConfig default_serve_config() {
    ServeConfig config;
    config.modules.emplace_back();
    config.modules.back().name = "default";
    config.modules.back().community = "public";
    return config;
}

bool parse_serve_config(const std::string& text, const std::string& source, const std::string& base_dir,
                        ServeConfig* config, std::string* error) {
    return Parser(source, base_dir, error).run(text, config);
}

bool load_serve_config(const std::string& path, ServeConfig* config, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read the configuration file " + path;
        return false;
    }
    std::string text;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Exactly 1048576 bytes still pass; one more is refused before any parsing.
    if (text.size() > kMaxConfigBytes) {
        *error = "the configuration file " + path + " is larger than 1 MiB";
        return false;
    }
    const std::size_t slash = path.rfind('/');
    // `/etc/zil/serve.conf` gives `/etc/zil`, a bare `serve.conf` gives `.`, and `/serve.conf`
    // gives `/`, where cutting at the slash would leave an empty string.
    const std::string base_dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return parse_serve_config(text, path, base_dir, config, error);
}

}  // namespace zil_tool
