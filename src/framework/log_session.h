// A module's log session: level mask, indent, columns, radix and the outputs
// every line goes to. One lock guards the settings and the writing of a line,
// so the lines of one session never interleave.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <mutex>

#include "framework/byte_string.h"
#include "framework/log.h"
#include "framework/ptr_array.h"
#include "framework/query.h"

class CLucLogSession : public CLucUnknownBase<ILucLogSession> {
public:
    static constexpr std::int32_t kDefaultColumns = LOG_COLUMN_TIME | LOG_COLUMN_PROCESS | LOG_COLUMN_THREAD;
    static constexpr std::size_t kLineLimit = 1024;

    // Null with -2 for a null name, -3 when memory ran out.
    static CLucLogSession* create(const char* name, std::int32_t* status) noexcept;

    std::int32_t query_interface(LucIid iid, void** out) override;
    // Sessions belong to the manager, which ends them with destroy().
    void release() override {}

    const char* get_name() override { return m_name.c_str(); }
    std::int32_t add_output(ILucLogOutput* output) override;
    void set_level(std::int32_t mask) override;
    std::int32_t get_level() override;
    void set_indent(std::int32_t depth) override;
    std::int32_t get_indent() override;
    std::int32_t set_columns(std::int32_t switches) override;
    std::int32_t get_columns() override;
    std::int32_t set_radix(std::int32_t radix) override;
    std::int32_t get_radix() override;
    std::int32_t reserved() override { return luc::kNotFound; }
    std::int32_t log(std::int32_t level, const char* format, ...) override;
    std::int32_t log_v(std::int32_t level, const char* format, va_list args) override;

    // The session class's own operations (reached through kIidLucLogSessionClass).
    virtual void destroy();
    // Outputs emptied, level 0, indent 0, columns 7, radix 10; the name stays.
    virtual void reset();

    // Builds the fixed header for `level` into `line` (at least kLineLimit + 1
    // bytes) and returns its length. Exposed for the line-format tests.
    static std::size_t format_header(char* line, const char* name, std::int32_t level, std::int32_t columns,
                                     std::int32_t radix) noexcept;

protected:
    CLucLogSession() noexcept = default;
    ~CLucLogSession() override = default;

    // Writes one line; `args` null when there is no format.
    std::int32_t emit(std::int32_t level, const char* format, va_list* args);
    bool has_output_named(const char* name) const;  // caller holds m_lock
    void rebuild_indent();                          // caller holds m_lock
    // A setting read or written under m_lock.
    std::int32_t read_locked(const std::int32_t& setting);
    void write_locked(std::int32_t& setting, std::int32_t value);

    CLucByteString m_name;
    std::int32_t m_level = 0;
    // m_level as last written, read without the lock: a line below the
    // level costs neither the lock nor formatting.
    std::atomic<std::int32_t> m_level_seen{0};
    std::int32_t m_indent = 0;
    CLucByteString m_indent_text;
    std::int32_t m_columns = kDefaultColumns;
    std::int32_t m_radix = 10;
    CLucPtrArray<ILucLogOutput> m_outputs;
    std::mutex m_lock;
};

// Compares instance names of outputs (null-safe).
bool luc_log_output_same_name(ILucLogOutput* output, const char* name);
