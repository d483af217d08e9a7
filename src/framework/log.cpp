// Temporary: a logger that writes nothing, until the log manager lands.
#include "framework/log.h"

namespace {
class CNullSessionStub final : public ILucLogSession {
public:
    std::int32_t query_interface(LucIid, void** out) override { if (out) *out = nullptr; return luc::kNoInterface; }
    std::int32_t query_interface_outer(LucIid iid, void** out) override { return query_interface(iid, out); }
    std::int32_t unsupported_entry() override { return luc::kNotSupported; }
    void release() override {}
    const char* get_name() override { return "null_session"; }
    std::int32_t add_output(ILucLogOutput*) override { return 0; }
    void set_level(std::int32_t) override {}
    std::int32_t get_level() override { return 0; }
    void set_indent(std::int32_t) override {}
    std::int32_t get_indent() override { return 0; }
    std::int32_t set_columns(std::int32_t) override { return 0; }
    std::int32_t get_columns() override { return 0; }
    std::int32_t set_radix(std::int32_t) override { return 0; }
    std::int32_t get_radix() override { return 10; }
    std::int32_t reserved() override { return 0; }
    std::int32_t log(std::int32_t, const char*, ...) override { return 0; }
    std::int32_t log_v(std::int32_t, const char*, va_list) override { return 0; }
};
CNullSessionStub g_null;
CLucModuleLog g_socket("socket");
CLucModuleLog g_snmp("snmp");
}  // namespace

ILucLogManager* luc_get_log_manager(std::int32_t* status) { luc::set_status(status, luc::kNotSupported); return nullptr; }
std::int32_t luc_log(const char*, std::int32_t, const char*, ...) { return 0; }
ILucLogSession* CLucModuleLog::session() { return &g_null; }
CLucModuleLog& luc_socket_log() { return g_socket; }
CLucModuleLog& luc_snmp_log() { return g_snmp; }
CLucTraceScope::CLucTraceScope(ILucLogSession* session, const char* name) : m_session(session), m_name(name) {}
CLucTraceScope::~CLucTraceScope() = default;
