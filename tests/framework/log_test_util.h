// Helpers of the logging tests: an output that keeps its lines, a scratch
// directory, a parameter set for the "file" factory.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "framework/log.h"
#include "framework/query.h"
#include "support/temp_dir.h"

class CCaptureOutput final : public CLucUnknownBase<ILucLogOutput> {
public:
    explicit CCaptureOutput(const char* name = "capture", std::int32_t status = 0) : m_name(name), m_status(status) {}
    std::int32_t query_interface(LucIid iid, void** out) override {
        ILucLogOutput* primary = this;
        return luc_query_table(iid, out, {{kIidLucUnknown, primary}, {kIidLucLogOutput, primary}});
    }
    void release() override {}
    const char* get_type() override { return "capture"; }
    const char* get_name() override { return m_name.c_str(); }
    std::int32_t write(const char* line) override {
        std::lock_guard<std::mutex> guard(m_lock);
        lines.emplace_back(line);
        return m_status;
    }
    std::vector<std::string> taken() {
        std::lock_guard<std::mutex> guard(m_lock);
        return lines;
    }

    std::vector<std::string> lines;

private:
    std::string m_name;
    std::int32_t m_status;
    std::mutex m_lock;
};

class CTestParameters final : public ILucLogParameters {
public:
    CTestParameters(const char* key, const char* value) : m_key(key), m_value(value) {}
    bool has(const char* key) const override { return m_key == key; }
    const char* value(const char* key) const override { return m_key == key ? m_value : nullptr; }

private:
    std::string m_key;
    const char* m_value;
};

// A fresh directory under the test scratch area, removed with its files.
class CScratchDir {
public:
    std::string file(const char* name) const { return m_dir.file(name); }
    bool ok() const { return m_dir.ok(); }

private:
    zil_test::TempDir m_dir{"fwlog."};
};

// The file's text with its line ends as "\n": the Windows build writes its
// log files in text mode, each line ending "\r\n".
inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    std::string text = all.str();
#ifdef _WIN32
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
#endif
    return text;
}

inline bool file_exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Lines of a text (without their line ends).
inline std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
