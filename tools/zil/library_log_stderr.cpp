// zil-debug: switches the library's logging on, to standard error.
#include <cstdio>

#include "framework/log.h"
#include "framework/query.h"
#include "library_log.h"

namespace zil_tool {

namespace {

class CStderrLogOutput final : public CLucUnknownBase<ILucLogOutput> {
public:
    std::int32_t query_interface(LucIid iid, void** out) override {
        ILucLogOutput* primary = this;
        return luc_query_table(iid, out, {{kIidLucUnknown, primary}, {kIidLucLogOutput, primary}});
    }
    void release() override {}  // static: lives until the process ends
    const char* get_type() override { return "stderr"; }
    const char* get_name() override { return "zil-debug"; }
    std::int32_t write(const char* line) override {
        std::fprintf(stderr, "%s\n", line != nullptr ? line : "");
        return luc::kOk;
    }
};

CStderrLogOutput g_output;

}  // namespace

bool library_log_available() { return true; }

std::int32_t enable_library_log() {
    std::int32_t status = luc::kOk;
    ILucLogManager* manager = luc_get_log_manager(&status);
    if (manager == nullptr) return status != luc::kOk ? status : luc::kNotAvailable;
    // The root group "All" hands its outputs and level to every module's session.
    ILucLogSession* root = manager->get_session("All", &status);
    if (status != luc::kOk) return status;
    status = root->add_output(&g_output);
    if (status != luc::kOk) return status;
    root->set_level(LOG_ALL);
    return luc::kOk;
}

}  // namespace zil_tool
