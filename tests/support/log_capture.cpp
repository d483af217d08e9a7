/*
 * Keeps a log session's lines in memory so that a test can count or list them. The LogCapture
 * constructor clears and enables the session's Output, attaches it and sets the level; the session
 * then delivers lines through write(), and the destructor restores the level and disables the
 * Output. Captures of one session share one Output, so a new capture discards the lines of the
 * previous one and two should not overlap. A mutex lets threads log while the test reads.
 */
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "framework/status.h"

namespace zil_test {

// One output per session, made once: a session keeps its outputs for the
// process and recognises them by name, so a later capture re-attaches the same.
class LogCapture::Output final : public ILucLogOutput {
public:
    explicit Output(const std::string& session) : name_("test-capture-" + session) {}

    std::int32_t query_interface(LucIid, void** out) override {
        if (out != nullptr) *out = nullptr;
        return luc::kNoInterface;
    }
    std::int32_t query_interface_outer(LucIid iid, void** out) override { return query_interface(iid, out); }
    std::int32_t unsupported_entry() override { return luc::kNotSupported; }
    // Does nothing because the map in of() owns the object, which later captures use again.
    void release() override {}
    const char* get_type() override { return "test-capture"; }
    const char* get_name() override { return name_.c_str(); }
    std::int32_t write(const char* line) override {
        std::lock_guard<std::mutex> guard(lock_);
        // Lines that arrive between captures are dropped here, since the output is not detached.
        if (enabled_ && line != nullptr) lines_.emplace_back(line);
        return 0;
    }

    void reset(bool enabled) {
        std::lock_guard<std::mutex> guard(lock_);
        lines_.clear();
        enabled_ = enabled;
    }
    void stop() {
        std::lock_guard<std::mutex> guard(lock_);
        enabled_ = false;
    }
    std::vector<std::string> snapshot() {
        std::lock_guard<std::mutex> guard(lock_);
        return lines_;
    }

    static Output& of(const std::string& session) {
        static std::mutex lock;
        // Kept, and reachable, for the whole process: sessions hold the outputs
        // until exit, so neither the map nor its outputs are ever destroyed.
        static auto* outputs = new std::map<std::string, Output*>();
        std::lock_guard<std::mutex> guard(lock);
        // A new name inserts a null pointer, which the next line replaces.
        Output*& output = (*outputs)[session];
        if (output == nullptr) output = new Output(session);
        return *output;
    }

private:
    const std::string name_;
    std::mutex lock_;
    std::vector<std::string> lines_;
    bool enabled_ = false;
};

// A null session still gets an Output, so count(), lines() and the destructor can use output_
// unconditionally.
LogCapture::LogCapture(ILucLogSession* session, std::int32_t level)
    : session_(session),
      output_(&Output::of(session != nullptr && session->get_name() != nullptr ? session->get_name() : "")) {
    if (session_ == nullptr) {
        ADD_FAILURE() << "no log session to capture";
        return;
    }
    // Enabled before it is attached, so that the first line delivered is kept.
    output_->reset(true);
    const bool attached = session_->add_output(output_) == luc::kOk;
    saved_level_ = session_->get_level();
    session_->set_level(level);
    active_ = attached && session_->get_level() == level;
    if (!active_) ADD_FAILURE() << "cannot capture the log \"" << session_->get_name() << "\"";
}

LogCapture::~LogCapture() {
    if (session_ != nullptr) session_->set_level(saved_level_);
    output_->stop();
}

// Counts matching lines, not matches: a line "ab ab" adds 1 for "ab".
int LogCapture::count(const std::string& text) const {
    int n = 0;
    for (const std::string& line : output_->snapshot()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

std::vector<std::string> LogCapture::lines() const { return output_->snapshot(); }

}  // namespace zil_test
