// The process-wide log manager: sessions by module name, outputs created
// through the registered factories, the root group "All".
#pragma once

#include <cstdint>
#include <mutex>

#include "framework/log.h"
#include "framework/log_root_group.h"
#include "framework/ptr_array.h"

class CLucLogManager final : public ILucLogManager {
public:
    // Null with -3 when memory ran out. The stdout and file factories are
    // registered, in that order.
    static CLucLogManager* create(std::int32_t* status) noexcept;
    ~CLucLogManager();

    ILucLogSession* get_session(const char* name, ILucLogOutput* output, std::int32_t* status) override;
    ILucLogGroup* query_group(const char* name, std::int32_t* status) override;
    ILucLogSession* get_session(const char* name, std::int32_t* status) override;
    ILucLogGroup* query_group2(const char* name, std::int32_t* status) override;
    ILucLogOutput* get_output(const char* type, const char* instance_name) override;
    ILucLogOutput* find_output(const char* instance_name, std::int32_t* status) override;
    std::int32_t register_factory(ILucLogOutputFactory* factory) override;
    void reset() override;

private:
    CLucLogManager() noexcept = default;
    ILucLogOutputFactory* find_factory(const char* type);  // caller holds m_lock
    CLucLogSession* find_session(const char* name);        // caller holds m_lock
    CLucLogSession* take_retired(const char* name);        // caller holds m_lock
    void retire(CLucLogSession* session);                  // caller holds m_lock
    void clear_locked();

    std::mutex m_lock;
    CLucLogRootGroup m_root;
    CLucPtrArray<CLucLogSession> m_sessions;   // owning, except [0] = root
    // Sessions ended by reset(): kept (reset, no outputs) until the manager
    // ends, because holders and callers may still hold their pointers; a later
    // get_session of the same name takes the session back.
    CLucPtrArray<CLucLogSession> m_retired;
    CLucPtrArray<ILucLogOutput> m_outputs;     // owning
    CLucPtrArray<ILucLogOutputFactory> m_factories;
};

// Changes whenever sessions handed out so far stop being the manager's
// (reset, manager end); module holders look up their session again then.
std::uint64_t luc_log_generation() noexcept;
