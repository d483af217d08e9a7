// The root group "All": holds the default settings and outputs and pushes
// them into every member session. It never writes lines itself.
#pragma once

#include <mutex>

#include "framework/log_session.h"

class CLucLogRootGroup final : public CLucLogSession, public ILucLogGroup {
public:
    CLucLogRootGroup() noexcept;
    ~CLucLogRootGroup() override = default;

    std::int32_t query_interface(LucIid iid, void** out) override;
    std::int32_t query_interface_outer(LucIid iid, void** out) override { return query_interface(iid, out); }
    std::int32_t unsupported_entry() override { return luc::kNotSupported; }
    void release() override {}

    std::int32_t add_output(ILucLogOutput* output) override;
    void set_level(std::int32_t mask) override;
    void set_indent(std::int32_t depth) override;
    std::int32_t set_columns(std::int32_t switches) override;
    std::int32_t set_radix(std::int32_t radix) override;  // stores any value
    std::int32_t reserved() override { return luc::kNotFound; }
    std::int32_t log(std::int32_t, const char*, ...) override { return luc::kNotFound; }
    std::int32_t log_v(std::int32_t, const char*, va_list) override { return luc::kNotFound; }

    // Embedded in the manager: never freed on its own.
    void destroy() override {}
    // Defaults, no outputs, no members.
    void reset() override;

    // -2 for null or the root itself; 0 when already a member; else the first
    // failing status of copying the settings (the session is then not a member).
    std::int32_t attach(ILucLogSession* session) override;
    ILucLogSession* detach(ILucLogSession* session) override;

    std::size_t member_count();

private:
    CLucPtrArray<ILucLogSession> m_members;
    std::mutex m_members_lock;  // taken before the session lock
};
