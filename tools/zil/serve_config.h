// SNMP settings of `zil serve`: named modules from a file, chosen per probe
// with module=NAME. The file is read once at start, pass phrase files too.
//
//   # comment lines start with '#' or ';'
//   [office]                  a module; its name: letters, digits, '_', '-', '.'
//   version = 3               1, 2c or 3 (default 1)
//   community = public        1 and 2c; empty or left out: "public"
//   user = monitor            3 only, like context, level, auth, priv and the files
//   level = authPriv          noAuthNoPriv, authNoPriv or authPriv (noauth, auth, priv)
//   auth = sha                md5, sha or none
//   priv = aes                des, aes or none
//   auth_pass_file = office.auth   first line of the file; relative paths are
//   priv_pass_file = office.priv   taken from the directory of this file
//   context =
//   timeout = 2000            longest wait per attempt, milliseconds (default 2000)
//   retries = 1               further attempts after the first (default 1)
//
// A probe without module= uses the first module of the file. Without a file
// there is one module, "default": SNMPv1 with the community "public".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zil_tool {

struct SnmpModule {
    std::string name;
    std::int32_t version = 0;  // ZIL_SNMP_V1, ZIL_SNMP_V2C or ZIL_SNMP_V3
    std::string community;     // empty: the library's default, "public"
    std::string user;
    std::int32_t level = -1;   // -1 keeps the library's default, as for auth and priv
    std::int32_t auth = -1;
    std::int32_t priv = -1;
    std::string auth_pass;     // secrets: never shown, never logged
    std::string priv_pass;
    std::string context;
    std::int32_t timeout_ms = 2000;
    std::int32_t retries = 1;

    SnmpModule() = default;
    SnmpModule(const SnmpModule&) = default;
    SnmpModule& operator=(const SnmpModule&) = default;
    ~SnmpModule();  // wipes the pass phrases
};

struct ServeConfig {
    std::vector<SnmpModule> modules;

    // The module named `name`; the first one for an empty name; null when none.
    const SnmpModule* find(const std::string& name) const;
    // "a, b, c", for messages.
    std::string module_names() const;
};

// The configuration without a file.
ServeConfig default_serve_config();

// Reads `path` and the pass phrase files it names. False with a sentence in
// `error` ("FILE line N: ..." for a line at fault); the sentence never holds
// a pass phrase.
bool load_serve_config(const std::string& path, ServeConfig* config, std::string* error);

// The same on text already read; `source` names it in sentences and
// `base_dir` is where relative pass phrase paths start.
bool parse_serve_config(const std::string& text, const std::string& source, const std::string& base_dir,
                        ServeConfig* config, std::string* error);

}  // namespace zil_tool
