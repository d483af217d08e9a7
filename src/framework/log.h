// Process-wide logging: one session per module name, a root group "All"
// holding the defaults, stdout and size-limited file outputs. By default every
// session has level mask 0, so nothing is written anywhere.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>

#include "framework/static_mutex.h"
#include "framework/unknown.h"

enum ELogLevel : std::int32_t {
    LOG_ERROR = 1,
    LOG_WARN = 2,
    LOG_INFO = 4,
    LOG_DEBUG = 8,
    LOG_TRACE = 16,
    LOG_ALL = 31,
};

enum ELogColumn : std::int32_t {
    LOG_COLUMN_TIME = 1,
    LOG_COLUMN_PROCESS = 2,
    LOG_COLUMN_THREAD = 4,
};

// Interface identifiers of the logging family.
inline constexpr char kIidLucLogSession[] = "5b0c2e41-7d1a-4c55-9f0e-3a1d2c4b6e01";
inline constexpr char kIidLucLogSessionClass[] = "5b0c2e41-7d1a-4c55-9f0e-3a1d2c4b6e02";
inline constexpr char kIidLucLogGroup[] = "5b0c2e41-7d1a-4c55-9f0e-3a1d2c4b6e03";
inline constexpr char kIidLucLogRootGroupClass[] = "5b0c2e41-7d1a-4c55-9f0e-3a1d2c4b6e04";
inline constexpr char kIidLucLogOutput[] = "5b0c2e41-7d1a-4c55-9f0e-3a1d2c4b6e05";
inline constexpr char kIidLucLogFileOutput[] = "5b0c2e41-7d1a-4c55-9f0e-3a1d2c4b6e06";

class ILucLogOutput : public ILucUnknown {
public:
    virtual const char* get_type() = 0;
    virtual const char* get_name() = 0;
    virtual std::int32_t write(const char* line) = 0;
};

class ILucLogFileOutput : public ILucLogOutput {
public:
    virtual bool set_max_size(std::uint32_t bytes) = 0;
    virtual std::int32_t set_path(const char* path) = 0;
};

class ILucLogSession : public ILucUnknown {
public:
    virtual const char* get_name() = 0;
    virtual std::int32_t add_output(ILucLogOutput* output) = 0;
    virtual void set_level(std::int32_t mask) = 0;
    virtual std::int32_t get_level() = 0;
    virtual void set_indent(std::int32_t depth) = 0;
    virtual std::int32_t get_indent() = 0;
    virtual std::int32_t set_columns(std::int32_t switches) = 0;
    virtual std::int32_t get_columns() = 0;
    virtual std::int32_t set_radix(std::int32_t radix) = 0;
    virtual std::int32_t get_radix() = 0;
    virtual std::int32_t reserved() = 0;                         // -6
    virtual std::int32_t log(std::int32_t level, const char* format, ...) = 0;
    virtual std::int32_t log_v(std::int32_t level, const char* format, va_list args) = 0;
};

class ILucLogGroup : public ILucUnknown {
public:
    virtual std::int32_t attach(ILucLogSession* session) = 0;
    virtual ILucLogSession* detach(ILucLogSession* session) = 0;
};

// Parameter set handed to the "file" factory: a key test and a key read.
class ILucLogParameters {
public:
    virtual bool has(const char* key) const = 0;
    virtual const char* value(const char* key) const = 0;

protected:
    ~ILucLogParameters() = default;
};

class ILucLogOutputFactory {
public:
    virtual ILucLogOutput* create(const char* instance_name, const ILucLogParameters* parameters) = 0;
    virtual const char* get_type() = 0;

protected:
    ~ILucLogOutputFactory() = default;
};

class ILucLogManager {
public:
    virtual ILucLogSession* get_session(const char* name, ILucLogOutput* output, std::int32_t* status) = 0;
    virtual ILucLogGroup* query_group(const char* name, std::int32_t* status) = 0;
    virtual ILucLogSession* get_session(const char* name, std::int32_t* status) = 0;
    virtual ILucLogGroup* query_group2(const char* name, std::int32_t* status) = 0;
    virtual ILucLogOutput* get_output(const char* type, const char* instance_name) = 0;
    virtual ILucLogOutput* find_output(const char* instance_name, std::int32_t* status) = 0;
    virtual std::int32_t register_factory(ILucLogOutputFactory* factory) = 0;
    virtual void reset() = 0;

protected:
    ~ILucLogManager() = default;
};

// The process-wide manager, created on first call and ended at process exit
// (afterwards: null with -7). Writes 0 into *status on success, -3 when
// memory ran out.
ILucLogManager* luc_get_log_manager(std::int32_t* status);

// Logs one line through the session of `module`, created on first use.
std::int32_t luc_log(const char* module, std::int32_t level, const char* format, ...)
#if defined(__MINGW32__)
    // mingw's C++ runtime formats with its own ANSI printf (%zu, %lld), not msvcrt's.
    __attribute__((format(gnu_printf, 3, 4)))
#elif defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// Caches the session of one module ("socket", "snmp") after the first lookup.
// session() never answers null: without a manager it is the null session.
class CLucModuleLog {
public:
    explicit constexpr CLucModuleLog(const char* module) : m_module(module) {}
    ILucLogSession* session();
    const char* module() const { return m_module; }

private:
    // The session is cached with the log generation it was resolved in; a
    // manager reset starts a new generation and the next call looks it up
    // again. Read without the lock, written under it (session first).
    std::atomic<ILucLogSession*> m_session{nullptr};
    std::atomic<std::uint64_t> m_generation{0};
    const char* m_module;
    CLucStaticMutex m_lock;
};

CLucModuleLog& luc_socket_log();
CLucModuleLog& luc_snmp_log();

// Logs "[name] enter." now and "[name] exit." when the scope ends, at trace level.
class CLucTraceScope {
public:
    CLucTraceScope(ILucLogSession* session, const char* name);
    ~CLucTraceScope();
    CLucTraceScope(const CLucTraceScope&) = delete;
    CLucTraceScope& operator=(const CLucTraceScope&) = delete;

private:
    ILucLogSession* m_session;
    const char* m_name;
};
