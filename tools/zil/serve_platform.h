// What `zil serve` needs of the platform: sockets started, stop requests
// caught and the listening socket's options. POSIX: SIGINT and SIGTERM stop
// the server, SIGPIPE is ignored. Windows: Winsock is started, and Ctrl-C,
// Ctrl-Break and closing the console window stop the server.
#pragma once

#include <cstdint>
#include <string>

namespace zil_tool {

// One per server run, while it lives.
class ServePlatform {
public:
    ServePlatform();
    ~ServePlatform();
    ServePlatform(const ServePlatform&) = delete;
    ServePlatform& operator=(const ServePlatform&) = delete;

    // False, with a sentence in error(), when the set-up failed.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Waits for a stop request (true) or for wake() (false).
    static bool wait();
    static void wake();

private:
    std::string error_;
};

// Options of the listening socket: the port is this server's alone, so that
// a second exporter on it fails to start rather than sharing it.
void prepare_listen_socket(std::intptr_t socket);

// Gives the bound, listening socket the system's usual backlog (SOMAXCONN):
// the HTTP library listens with 5, so a burst of connections would wait for
// TCP retries. -1 does nothing.
void widen_listen_backlog(std::intptr_t socket);

}  // namespace zil_tool
