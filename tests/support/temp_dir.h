#pragma once
// A private directory for one agent or test, removed with everything in it.

#include <string>

namespace zil_test {

class TempDir {
public:
    // Creates "<base>/<prefix>XXXXXX" under $ZIL_TEST_TMP, else /tmp. The
    // directory is world-readable: snmpsim drops to "nobody" and reads from it.
    explicit TempDir(const std::string& prefix = "zil-");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Whole content of a file, or empty when it cannot be read.
std::string read_file(const std::string& path);
// Last `max_bytes` of a file, for error messages.
std::string read_file_tail(const std::string& path, std::size_t max_bytes = 2000);
bool write_file(const std::string& path, const std::string& content);
// Makes a new directory "<base>/<prefix>" plus a unique suffix, readable by
// everyone; its path, or empty on failure.
std::string make_unique_dir(const std::string& base, const std::string& prefix);
// Sets the permission bits of a file or directory for agents that drop
// privileges; false when that failed.
bool set_mode(const std::string& path, int mode);

// Absolute path of a file in tests/fixtures.
std::string fixture_path(const std::string& name);
// Absolute path of a file in tests/support (helper scripts).
std::string support_path(const std::string& name);

}  // namespace zil_test
