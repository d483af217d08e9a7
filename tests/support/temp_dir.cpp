/*
 * Gives tests private scratch directories and small helpers for whole files and source-tree paths.
 * A TempDir gets its place from temp_base() and removes it on destruction unless asked to keep it.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#ifndef ZIL_SOURCE_DIR
// With this fallback, fixture and support paths are relative to the working directory.
#define ZIL_SOURCE_DIR "."
#endif

namespace zil_test {

namespace {
std::string temp_base() {
    const char* env = std::getenv("ZIL_TEST_TMP");
    std::string base = (env && *env) ? env : "/tmp";
    std::error_code ec;
    // An error is not reported here; without a usable base, make_unique_dir() returns an empty
    // path and ok() is false.
    std::filesystem::create_directories(base, ec);
    // Agents that drop to "nobody" (snmpsimd) must reach their directories
    // below the test scratch area, whoever created it first.
    static const bool opened = env && *env && set_mode(base, 0755);
    (void)opened;
    return base;
}
}  // namespace

TempDir::TempDir(const std::string& prefix) {
    path_ = make_unique_dir(temp_base(), prefix);
}

TempDir::~TempDir() {
    if (path_.empty()) return;
    // Kept on request so that a failing agent's log can be read afterwards.
    const char* keep = std::getenv("ZIL_KEEP_AGENT_DIRS");
    // Any non-empty value keeps the directory, even "0".
    if (keep && *keep) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string read_file_tail(const std::string& path, std::size_t max_bytes) {
    std::string all = read_file(path);
    // Drops the front: 5000 bytes with a limit of 2000 lose the first 3000.
    if (all.size() > max_bytes) all.erase(0, all.size() - max_bytes);
    return all;
}

bool write_file(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << content;
    // Flushing before the test makes errors of buffered writes count in the result.
    return static_cast<bool>(out.flush());
}

std::string fixture_path(const std::string& name) {
    return std::string(ZIL_SOURCE_DIR) + "/tests/fixtures/" + name;
}

std::string support_path(const std::string& name) {
    return std::string(ZIL_SOURCE_DIR) + "/tests/support/" + name;
}

}  // namespace zil_test
