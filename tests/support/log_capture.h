#pragma once
// Collects the lines written to one log session while alive.
//
//   zil_test::LogCapture log(luc_socket_log().session());
//   ... code that logs ...
//   EXPECT_EQ(log.count("fail bind()."), 1);
//
// The session's level is raised to `level` for the capture's life and then
// restored. A capture that cannot attach to the session fails the current
// test: log checks are never passed over silently.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/log.h"

namespace zil_test {

class LogCapture {
public:
    explicit LogCapture(ILucLogSession* session, std::int32_t level = LOG_ALL);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Attached, with the session at the requested level.
    bool active() const { return active_; }
    // Lines containing `text`.
    int count(const std::string& text) const;
    std::vector<std::string> lines() const;

    class Output;

private:
    ILucLogSession* session_;
    Output* output_;
    std::int32_t saved_level_ = 0;
    bool active_ = false;
};

}  // namespace zil_test
