// `zil serve --web-config FILE`: TLS and basic authentication, configured as
// Prometheus exporters do (the exporter-toolkit web configuration file):
//
//   tls_server_config:
//     cert_file: server.crt      relative paths start at the file's directory
//     key_file: server.key
//     min_version: TLS12         TLS12 (default) or TLS13
//   basic_auth_users:
//     prometheus: $2y$10$...     bcrypt hashes (htpasswd -nBC 10 "" | tr -d ':\n')
//
// Linux only: the Windows build's OpenSSL has no TLS, and there the option is
// refused with a sentence.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace zil_tool {

struct WebConfig {
    std::string cert_file;  // both or neither; empty: plain HTTP
    std::string key_file;
    int min_version = 0;    // OpenSSL's TLS1_2_VERSION or TLS1_3_VERSION once read
    std::map<std::string, std::string> users;  // name, bcrypt hash; empty: no authentication

    bool tls() const { return !cert_file.empty(); }
};

// Reads the file. False with a sentence naming the file (and the line when a
// line is at fault) in `error`; the sentence never holds a hash.
bool load_web_config(const std::string& path, WebConfig* config, std::string* error);

// The same on text already read; `source` names it in sentences and
// `base_dir` is where relative paths start.
bool parse_web_config(const std::string& text, const std::string& source, const std::string& base_dir,
                      WebConfig* config, std::string* error);

// The server: TLS with the certificate and key when the configuration has
// them, plain HTTP otherwise. Null with a sentence when they cannot be used.
std::unique_ptr<httplib::Server> make_http_server(const WebConfig& config, std::string* error);

// Whether `password` hashes to `hash` (a bcrypt hash of the file). The
// comparison takes the same time wherever the texts differ. A match is
// remembered by a digest, so that the next check of the same pair costs no
// bcrypt round.
bool password_matches(const std::string& hash, const std::string& password);

}  // namespace zil_tool
