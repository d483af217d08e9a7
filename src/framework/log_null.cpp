/*
 * Provides three static log objects that store nothing and write nothing, and four accessors that
 * hand them out. The session and group accessors answer two sub-objects of one object, so a query
 * on either reaches the other. The two output classes take their empty operations from a shared
 * template base and add their name and the interfaces their queries answer. No call changes any
 * state, so concurrent use needs no lock.
 */
#include "framework/log_null.h"

#include "framework/log_output_query.h"
#include "framework/query.h"

namespace {

class CLucNullLogSession final : public ILucLogSession, public ILucLogGroup {
public:
    constexpr CLucNullLogSession() noexcept = default;

    std::int32_t query_interface(LucIid iid, void** out) override {
        // Going through one named base gives the unknown identifier the same address whichever
        // interface was asked. The table holds void pointers, so the conversion must happen before
        // an entry is filled.
        ILucLogSession* primary = this;
        return luc_query_table(iid, out,
                               {{kIidLucUnknown, primary},
                                {kIidLucLogSession, primary},
                                {kIidLucLogGroup, static_cast<ILucLogGroup*>(this)}});
    }
    std::int32_t query_interface_outer(LucIid iid, void** out) override { return query_interface(iid, out); }
    std::int32_t unsupported_entry() override { return luc::kNotSupported; }
    void release() override {}

    const char* get_name() override { return "null_session"; }
    // The pointer is dropped, so this session never writes to the output or frees it.
    std::int32_t add_output(ILucLogOutput*) override { return luc::kOk; }
    void set_level(std::int32_t) override {}
    std::int32_t get_level() override { return 0; }
    void set_indent(std::int32_t) override {}
    std::int32_t get_indent() override { return 0; }
    std::int32_t set_columns(std::int32_t) override { return luc::kOk; }
    std::int32_t get_columns() override { return 0; }
    std::int32_t set_radix(std::int32_t) override { return luc::kOk; }
    std::int32_t get_radix() override { return 10; }
    std::int32_t reserved() override { return luc::kOk; }
    std::int32_t log(std::int32_t, const char*, ...) override { return luc::kOk; }
    std::int32_t log_v(std::int32_t, const char*, va_list) override { return luc::kOk; }

    std::int32_t attach(ILucLogSession*) override { return luc::kOk; }
    // Answers null, as for a session that is no member, since attach stores none.
    ILucLogSession* detach(ILucLogSession*) override { return nullptr; }
};

template <class TInterface>
class CLucNullOutputBase : public CLucUnknownBase<TInterface> {
public:
    // Keeps the pointer without copying the text, so the name must outlive the object; both
    // derived classes pass literals.
    constexpr CLucNullOutputBase(const char* name) noexcept : m_name(name) {}
    void release() override {}
    const char* get_type() override { return m_name; }
    const char* get_name() override { return m_name; }
    std::int32_t write(const char*) override { return luc::kOk; }

private:
    const char* m_name;
};

class CLucNullStandardOutput final : public CLucNullOutputBase<ILucLogOutput> {
public:
    constexpr CLucNullStandardOutput() noexcept : CLucNullOutputBase("null_standard") {}
    std::int32_t query_interface(LucIid iid, void** out) override { return luc_query_log_output(this, iid, out); }
};

class CLucNullFileOutput final : public CLucNullOutputBase<ILucLogFileOutput> {
public:
    constexpr CLucNullFileOutput() noexcept : CLucNullOutputBase("null_file") {}
    std::int32_t query_interface(LucIid iid, void** out) override { return luc_query_log_file_output(this, iid, out); }
    bool set_max_size(std::uint32_t) override { return true; }
    std::int32_t set_path(const char*) override { return luc::kOk; }
};

// Kept alive through static destruction: other static objects may still log
// while the process ends.
template <class T>
union TLucImmortal {
    // Being constexpr, it lets the constinit objects below be ready before any dynamic
    // initialisation runs.
    constexpr TLucImmortal() : value() {}
    // A union does not destroy its member by itself, so with this empty body the destructor of the
    // value never runs.
    ~TLucImmortal() {}
    T value;
};

constinit TLucImmortal<CLucNullLogSession> g_null_session;
constinit TLucImmortal<CLucNullStandardOutput> g_null_standard;
constinit TLucImmortal<CLucNullFileOutput> g_null_file;

}  // namespace

ILucLogSession* luc_null_log_session() noexcept { return &g_null_session.value; }
// The conversion picks the group sub-object, so the address can differ from the session's.
ILucLogGroup* luc_null_log_group() noexcept { return &g_null_session.value; }
ILucLogOutput* luc_null_standard_output() noexcept { return &g_null_standard.value; }
ILucLogFileOutput* luc_null_file_output() noexcept { return &g_null_file.value; }
