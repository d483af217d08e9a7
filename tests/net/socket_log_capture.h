// Collects the lines written to the module log "socket" while it is alive.
// When the logging framework hands out no real session the capture stays
// inactive and tests skip their log checks.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "framework/log.h"

class SocketLogCapture {
public:
    SocketLogCapture() {
        ILucLogSession* session = luc_socket_log().session();
        output().clear();
        output().enabled = true;
        session->add_output(&output());
        m_saved_level = session->get_level();
        session->set_level(LOG_ALL);
        m_active = session->get_level() == LOG_ALL;
    }
    ~SocketLogCapture() {
        luc_socket_log().session()->set_level(m_saved_level);
        output().enabled = false;
    }
    SocketLogCapture(const SocketLogCapture&) = delete;
    SocketLogCapture& operator=(const SocketLogCapture&) = delete;

    bool active() const { return m_active; }
    // Lines containing `text`.
    int count(const std::string& text) const { return output().count(text); }
    std::vector<std::string> lines() const { return output().snapshot(); }

private:
    // One static output, attached once; the manager keeps it for the process.
    class Output final : public ILucLogOutput {
    public:
        std::int32_t query_interface(LucIid, void** out) override {
            if (out != nullptr) *out = nullptr;
            return luc::kNoInterface;
        }
        std::int32_t query_interface_outer(LucIid iid, void** out) override { return query_interface(iid, out); }
        std::int32_t unsupported_entry() override { return luc::kNotSupported; }
        void release() override {}
        const char* get_type() override { return "test-capture"; }
        const char* get_name() override { return "net-test-socket-capture"; }
        std::int32_t write(const char* line) override {
            std::lock_guard<std::mutex> guard(m_lock);
            if (enabled && line != nullptr) m_lines.emplace_back(line);
            return 0;
        }
        void clear() {
            std::lock_guard<std::mutex> guard(m_lock);
            m_lines.clear();
        }
        int count(const std::string& text) {
            std::lock_guard<std::mutex> guard(m_lock);
            int n = 0;
            for (const auto& line : m_lines) n += line.find(text) != std::string::npos ? 1 : 0;
            return n;
        }
        std::vector<std::string> snapshot() {
            std::lock_guard<std::mutex> guard(m_lock);
            return m_lines;
        }
        bool enabled = false;

    private:
        std::mutex m_lock;
        std::vector<std::string> m_lines;
    };
    static Output& output() {
        static Output instance;
        return instance;
    }

    std::int32_t m_saved_level = 0;
    bool m_active = false;
};
