// Helpers of the logging tests: an output that keeps its lines, a scratch
// directory, a parameter set for the "file" factory.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "framework/log.h"
#include "framework/query.h"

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
    CScratchDir() {
        const char* base = std::getenv("ZIL_TEST_TMP");
        std::string root = base != nullptr ? base : "/tmp";
        // Shared with agents that drop to an unprivileged user: keep it traversable.
        ::mkdir(root.c_str(), 0755);
        std::string pattern = root + "/fwlog.XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data()) != nullptr) m_path = buffer.data();
    }
    ~CScratchDir() {
        if (m_path.empty()) return;
        if (DIR* dir = ::opendir(m_path.c_str())) {
            while (dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") std::remove((m_path + "/" + name).c_str());
            }
            ::closedir(dir);
        }
        ::rmdir(m_path.c_str());
    }
    std::string file(const char* name) const { return m_path + "/" + name; }
    bool ok() const { return !m_path.empty(); }

private:
    std::string m_path;
};

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

inline bool file_exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Lines of a text (without their line ends).
inline std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
