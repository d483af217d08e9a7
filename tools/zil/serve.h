// `zil serve`: a Prometheus exporter. /probe?target=ADDRESS reads one printer
// and answers its series in the text exposition format; /metrics has the
// exporter's own series; / a short page with a form.
#pragma once

#include <ostream>
#include <string>

namespace zil_tool {

struct ServeOptions {
    std::string listen = "127.0.0.1:9631";  // ADDRESS:PORT or [IPV6]:PORT; port 0 picks a free one
    std::string config_path;                // empty: SNMPv1 with the community "public"
    int workers = 16;                       // probes at once; more get 503 at once
    std::string web_config_path;            // TLS and basic authentication; empty: plain HTTP, open
};

// A connection has this long to send its request line and headers (and any
// pause in a request may last as long); it is then closed. Connections wait
// on threads of their own, never on the probe workers.
constexpr int kRequestHeaderSeconds = 5;

// Serves until a stop request (SIGINT or SIGTERM; on Windows Ctrl-C,
// Ctrl-Break or the console closing). Start-up problems and one line per failed
// probe go to `err`; the line "zil serve: listening on http://HOST:PORT/"
// (https with TLS) tells that it is ready. Returns 0 after a signal, 1 when
// it cannot start (configuration, web configuration, address in use) and 2
// for option values out of range.
int run_serve(const ServeOptions& options, std::ostream& err);

}  // namespace zil_tool
