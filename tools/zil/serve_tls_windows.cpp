// The Windows build has no TLS (its OpenSSL is built without it): the web
// configuration is refused, and the server is plain HTTP.
#include "serve_tls.h"

#include <httplib.h>

namespace zil_tool {

namespace {

bool refuse(std::string* error) {
    *error = "--web-config (TLS and basic authentication) is not available in the Windows build of zil; run the "
             "exporter behind a TLS proxy, or on Linux";
    return false;
}

}  // namespace

bool load_web_config(const std::string&, WebConfig*, std::string* error) { return refuse(error); }

bool parse_web_config(const std::string&, const std::string&, const std::string&, WebConfig*, std::string* error) {
    return refuse(error);
}

std::unique_ptr<httplib::Server> make_http_server(const WebConfig& config, std::string* error) {
    if (config.tls() || !config.users.empty()) {
        refuse(error);
        return nullptr;
    }
    return std::make_unique<httplib::Server>();
}

bool password_matches(const std::string&, const std::string&) { return false; }

}  // namespace zil_tool
