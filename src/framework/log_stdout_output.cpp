/*
 * Creates outputs that print lines to the process's standard output. The static factory allocates
 * one object per call and falls back to the shared null output when the name is null or memory
 * runs out, so create does not answer null. Callers can treat both kinds alike: release() frees a
 * real output and is ignored by the null one.
 */
#include "framework/log_stdout_output.h"

#include <cstdio>
#include <new>

#include "framework/byte_string.h"
#include "framework/log_null.h"
#include "framework/log_output_query.h"
#include "framework/query.h"

namespace {

class CLucStdoutOutput final : public CLucUnknownBase<ILucLogOutput> {
public:
    std::int32_t query_interface(LucIid iid, void** out) override { return luc_query_log_output(this, iid, out); }
    // There is no reference count, so the first call frees the object; no session may still hold
    // it then.
    void release() override { delete this; }
    const char* get_type() override { return "stdout"; }
    const char* get_name() override { return m_name.c_str(); }
    std::int32_t write(const char* line) override {
        // stdio serialises concurrent calls on one stream.
        std::printf("%s\n", line != nullptr ? line : "");
        // Pushes the line out at once, since stdout may be fully buffered when it goes to a file
        // or pipe.
        std::fflush(stdout);
        return luc::kOk;
    }

    // Filled by the factory after construction, so that a failed copy can be reported as a status.
    CLucByteString m_name;
};

class CLucStdoutOutputFactory final : public ILucLogOutputFactory {
public:
    constexpr CLucStdoutOutputFactory() noexcept = default;
    ILucLogOutput* create(const char* instance_name, const ILucLogParameters*) override {
        if (instance_name == nullptr) return luc_null_standard_output();
        CLucStdoutOutput* output = new (std::nothrow) CLucStdoutOutput();
        if (output == nullptr) return luc_null_standard_output();
        if (output->m_name.assign(instance_name) != luc::kOk) {
            delete output;
            return luc_null_standard_output();
        }
        return output;
    }
    const char* get_type() override { return "stdout"; }
};

constinit CLucStdoutOutputFactory g_factory;

}  // namespace

ILucLogOutputFactory* luc_stdout_output_factory() noexcept { return &g_factory; }
