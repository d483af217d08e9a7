/*
 * Writes log lines to a file that is opened at the first write and kept within a byte limit. When
 * a line would pass the limit, the file is closed, renamed to the backup and started afresh. One
 * mutex per output guards path, limit, size and file handle. The factory and
 * luc_create_log_file_output share one construction helper but differ in how they report failure.
 */
#include "framework/log_file_output.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "framework/byte_string.h"
#include "framework/log_file_open.h"
#include "framework/log_null.h"
#include "framework/log_output_query.h"
#include "framework/query.h"

namespace {

class CLucFileOutput final : public CLucUnknownBase<ILucLogFileOutput> {
public:
    ~CLucFileOutput() override {
        if (m_file != nullptr) std::fclose(m_file);
    }

    std::int32_t query_interface(LucIid iid, void** out) override { return luc_query_log_file_output(this, iid, out); }
    // There is no reference count: one call ends the object and closes its file, so only the owner
    // may make it.
    void release() override { delete this; }
    const char* get_type() override { return "file"; }
    const char* get_name() override { return m_name.c_str(); }

    bool set_max_size(std::uint32_t bytes) override {
        std::lock_guard<std::mutex> guard(m_lock);
        m_max_size = bytes;
        return true;
    }

    // Only stores the path; whether it can be opened shows at a later write. Running out of memory
    // leaves it empty, and write then answers kLoadFailed if no file is open.
    std::int32_t set_path(const char* path) override {
        if (path == nullptr) return luc::kInvalidArg;
        std::lock_guard<std::mutex> guard(m_lock);
        return m_path.assign(path);
    }

    std::int32_t write(const char* line) override {
        if (line == nullptr) line = "";
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_file == nullptr) {
            if (m_path.empty()) return luc::kLoadFailed;
            m_file = luc_open_log_file(m_path.c_str(), false);
            if (m_file == nullptr) return luc::kLoadFailed;
            // In append mode the position before the first write need not be the end, so it is
            // moved there for ftell to give the existing length.
            std::fseek(m_file, 0, SEEK_END);
            const long length = std::ftell(m_file);
            m_size = length > 0 ? static_cast<std::uint64_t>(length) : 0;
        }
        // The line end is counted as carriage return and line feed, as stored
        // by the text mode of the original platform: the file stays in bounds.
        const std::uint64_t n = std::strlen(line) + 2;
        // Checked before the rotation, so a line that could never fit does not cost the current
        // file and its backup.
        if (n > m_max_size) return luc::kNotAvailable;
        // With a limit of 100 and 95 bytes used, "abc" counts 3 + 2 = 5 and still fits; with 96
        // used the sum is 101 and the file rotates, after which the size is 5.
        if (m_size + n > m_max_size) {
            std::fclose(m_file);
            m_file = nullptr;
            rotate();
            m_file = luc_open_log_file(m_path.c_str(), true);
            if (m_file == nullptr) return luc::kLoadFailed;
            m_size = 0;
        }
        std::fprintf(m_file, "%s\n", line);
        // Flushed after each line, so the line does not stay in the process's own buffer if the
        // program crashes.
        std::fflush(m_file);
        m_size += n;
        return luc::kOk;
    }

    // Set by new_file_output before the output is handed out and not changed here afterwards,
    // which is why get_name reads it without the lock.
    CLucByteString m_name;

private:
    // One backup generation: path + ".bak", replaced each time.
    void rotate() {
        struct stat info {};
        if (m_path.empty() || ::stat(m_path.c_str(), &info) != 0) return;
        CLucByteString backup(m_path);
        if (backup.append(".bak") != luc::kOk) return;
        // On Windows rename fails when the target exists, so the old backup has to go first.
        std::remove(backup.c_str());
        std::rename(m_path.c_str(), backup.c_str());
    }

    CLucByteString m_path;
    std::FILE* m_file = nullptr;
    std::uint64_t m_max_size = kLucLogFileDefaultMaxSize;
    std::uint64_t m_size = 0;
    std::mutex m_lock;
};

CLucFileOutput* new_file_output(const char* instance_name) {
    CLucFileOutput* output = new (std::nothrow) CLucFileOutput();
    if (output != nullptr && output->m_name.assign(instance_name) != luc::kOk) {
        delete output;
        output = nullptr;
    }
    return output;
}

class CLucFileOutputFactory final : public ILucLogOutputFactory {
public:
    constexpr CLucFileOutputFactory() noexcept = default;
    ILucLogOutput* create(const char* instance_name, const ILucLogParameters* parameters) override {
        if (instance_name == nullptr) return luc_null_file_output();
        CLucFileOutput* output = new_file_output(instance_name);
        if (output == nullptr) return luc_null_file_output();
        if (parameters == nullptr) return output;
        const char* path = parameters->has("ExtentionName") ? parameters->value("ExtentionName") : nullptr;
        if (path != nullptr && output->set_path(path) == luc::kOk) return output;
        delete output;
        return luc_null_file_output();
    }
    const char* get_type() override { return "file"; }
};

constinit CLucFileOutputFactory g_factory;

}  // namespace

ILucLogOutputFactory* luc_file_output_factory() noexcept { return &g_factory; }

// Unlike the factory, this answers null with a status on failure, never the shared null output, so
// a non-null result is the caller's to release.
ILucLogFileOutput* luc_create_log_file_output(const char* instance_name, std::int32_t* status) noexcept {
    if (instance_name == nullptr) {
        luc::set_status(status, luc::kInvalidArg);
        return nullptr;
    }
    CLucFileOutput* output = new_file_output(instance_name);
    luc::set_status(status, output != nullptr ? luc::kOk : luc::kNoMemory);
    return output;
}
