/*
 * Keeps the sessions, outputs and output factories of the process in lists guarded by one mutex.
 * Sessions are found by name or made on demand and attached to the root; outputs come from the
 * factory of their type. A reset retires the sessions instead of freeing them and raises a
 * generation counter, which tells caches such as CLucModuleLog to look up again. Lookups that fail
 * mostly answer shared null objects, so the status carries the reason.
 */
#include "framework/log_manager.h"

#include <atomic>
#include <cstring>
#include <new>

#include "framework/log_file_output.h"
#include "framework/log_null.h"
#include "framework/owned.h"
#include "framework/log_stdout_output.h"

namespace {
// Starts at 1 because a CLucModuleLog starts at 0, so an unused cache never matches.
std::atomic<std::uint64_t> g_generation{1};

// A null text equals nothing, not even another null.
bool same_text(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }
}  // namespace

std::uint64_t luc_log_generation() noexcept { return g_generation.load(std::memory_order_acquire); }

CLucLogManager* CLucLogManager::create(std::int32_t* status) noexcept {
    CLucLogManager* manager = new (std::nothrow) CLucLogManager();
    // The root goes in first and stays at index 0. If a push fails, the destructor cleans up the
    // half-filled manager; it skips the root, which is a member and not a separate allocation.
    if (manager == nullptr || !manager->m_sessions.push_back(&manager->m_root) ||
        !manager->m_factories.push_back(luc_stdout_output_factory()) ||
        !manager->m_factories.push_back(luc_file_output_factory())) {
        delete manager;
        luc::set_status(status, luc::kNoMemory);
        return nullptr;
    }
    luc::set_status(status, luc::kOk);
    return manager;
}

CLucLogManager::~CLucLogManager() {
    std::lock_guard<std::mutex> guard(m_lock);
    clear_locked();
    g_generation.fetch_add(1, std::memory_order_acq_rel);
    // Only here are retired sessions destroyed, so session pointers handed out earlier end with
    // the manager. clear_locked has just moved the active ones into this list.
    for (std::size_t i = 0; i < m_retired.size(); ++i) m_retired[i]->destroy();
    m_retired.clear();
}

ILucLogOutputFactory* CLucLogManager::find_factory(const char* type) {
    for (std::size_t i = 0; i < m_factories.size(); ++i) {
        if (same_text(m_factories[i]->get_type(), type)) return m_factories[i];
    }
    return nullptr;
}

CLucLogSession* CLucLogManager::find_session(const char* name) {
    for (std::size_t i = 0; i < m_sessions.size(); ++i) {
        if (same_text(m_sessions[i]->get_name(), name)) return m_sessions[i];
    }
    return nullptr;
}

// Takes the session off the retired list, so that it never stands in both lists; the caller must
// list it again or retire it.
CLucLogSession* CLucLogManager::take_retired(const char* name) {
    for (std::size_t i = 0; i < m_retired.size(); ++i) {
        CLucLogSession* session = m_retired[i];
        if (same_text(session->get_name(), name)) {
            m_retired.erase_at(i);
            return session;
        }
    }
    return nullptr;
}

void CLucLogManager::retire(CLucLogSession* session) {
    session->reset();
    // Without room in the list the session is left allocated: a pointer held
    // elsewhere must never dangle.
    (void)m_retired.push_back(session);
}

// The output is added only to a session made or taken back by this call; a session already listed
// is returned as it is and the argument is not used.
ILucLogSession* CLucLogManager::get_session(const char* name, ILucLogOutput* output, std::int32_t* status) {
    if (name == nullptr) {
        luc::set_status(status, luc::kInvalidArg);
        return luc_null_log_session();
    }
    std::lock_guard<std::mutex> guard(m_lock);
    if (CLucLogSession* found = find_session(name)) {
        luc::set_status(status, luc::kOk);
        return found;
    }
    std::int32_t result = luc::kOk;
    CLucLogSession* session = take_retired(name);
    if (session == nullptr) session = CLucLogSession::create(name, &result);
    if (session == nullptr) {
        luc::set_status(status, result);
        return luc_null_log_session();
    }
    // Each step runs only if the one before succeeded. Listing comes last, so find_session never
    // meets a session that is not fully set up.
    result = m_root.attach(session);
    if (result == luc::kOk && output != nullptr) result = session->add_output(output);
    if (result == luc::kOk && !m_sessions.push_back(session)) result = luc::kNoMemory;
    if (result != luc::kOk) {
        m_root.detach(session);
        // Retired rather than freed, so the next get_session with this name can take it back and
        // try again.
        retire(session);
        luc::set_status(status, result);
        return luc_null_log_session();
    }
    luc::set_status(status, luc::kOk);
    return session;
}

ILucLogSession* CLucLogManager::get_session(const char* name, std::int32_t* status) {
    return get_session(name, nullptr, status);
}

// Does not create a session: an unknown name gives nullptr with kNotFound, while a null name gives
// the null group with kInvalidArg.
ILucLogGroup* CLucLogManager::query_group(const char* name, std::int32_t* status) {
    if (name == nullptr) {
        luc::set_status(status, luc::kInvalidArg);
        return luc_null_log_group();
    }
    std::lock_guard<std::mutex> guard(m_lock);
    CLucLogSession* session = find_session(name);
    if (session == nullptr) {
        luc::set_status(status, luc::kNotFound);
        return nullptr;
    }
    void* group = nullptr;
    session->query_interface(kIidLucLogGroup, &group);
    luc::set_status(status, group != nullptr ? luc::kOk : luc::kFailed);
    // The cast relies on query_interface having stored an ILucLogGroup pointer for this
    // identifier.
    return static_cast<ILucLogGroup*>(group);
}

ILucLogGroup* CLucLogManager::query_group2(const char* name, std::int32_t* status) {
    return query_group(name, status);
}

// Instance names are unique across types. If "main" exists as a "file" output, asking for "stdout"
// and "main" gives what the stdout factory answers for a null name, not a second output.
ILucLogOutput* CLucLogManager::get_output(const char* type, const char* instance_name) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (type == nullptr || instance_name == nullptr) {
        ILucLogOutputFactory* factory = find_factory(type != nullptr ? type : "stdout");
        return factory != nullptr ? factory->create(nullptr, nullptr) : nullptr;
    }
    ILucLogOutputFactory* factory = find_factory(type);
    for (std::size_t i = 0; i < m_outputs.size(); ++i) {
        ILucLogOutput* output = m_outputs[i];
        if (!luc_log_output_same_name(output, instance_name)) continue;
        if (same_text(output->get_type(), type)) return output;
        return factory != nullptr ? factory->create(nullptr, nullptr) : nullptr;
    }
    if (factory == nullptr) return nullptr;
    // Owned holds the new output until the list has taken it; if the list has no room, the output
    // is ended and the factory's answer for a null name is returned.
    luc::Owned<ILucLogOutput> output(factory->create(instance_name, nullptr));
    // A factory out of memory answers its null output, which is not ours to own.
    if (!output || !luc_log_output_same_name(output.get(), instance_name)) return output.release();
    if (m_outputs.push_back(output.get())) return output.release();  // the manager's now
    output.reset();
    return factory->create(nullptr, nullptr);
}

// An unknown name is not an error: the status is kOk and the answer is the null standard output.
ILucLogOutput* CLucLogManager::find_output(const char* instance_name, std::int32_t* status) {
    if (instance_name == nullptr) {
        luc::set_status(status, luc::kInvalidArg);
        return luc_null_standard_output();
    }
    std::lock_guard<std::mutex> guard(m_lock);
    luc::set_status(status, luc::kOk);
    for (std::size_t i = 0; i < m_outputs.size(); ++i) {
        if (luc_log_output_same_name(m_outputs[i], instance_name)) return m_outputs[i];
    }
    return luc_null_standard_output();
}

std::int32_t CLucLogManager::register_factory(ILucLogOutputFactory* factory) {
    if (factory == nullptr) return luc::kInvalidArg;
    std::lock_guard<std::mutex> guard(m_lock);
    // The factory is not owned and must outlive its use by the manager. find_factory takes the
    // first match, so a second factory for "stdout" or "file" is stored but not chosen.
    return m_factories.push_back(factory) ? luc::kOk : luc::kNoMemory;
}

void CLucLogManager::clear_locked() {
    // Sessions first: each reset waits for a line being written, so no
    // output is freed while a session still writes to it.
    for (std::size_t i = 0; i < m_sessions.size(); ++i) {
        if (m_sessions[i] != &m_root) retire(m_sessions[i]);
    }
    m_sessions.clear();
    // The root is reset before the outputs are released, for the same reason as the other
    // sessions.
    m_root.reset();
    for (std::size_t i = 0; i < m_outputs.size(); ++i) m_outputs[i]->release();
    m_outputs.clear();
}

// Factories stay registered and old session pointers stay valid, but outputs handed out earlier
// are released and must not be used again.
void CLucLogManager::reset() {
    std::lock_guard<std::mutex> guard(m_lock);
    clear_locked();
    (void)m_sessions.push_back(&m_root);  // the array kept its storage
    // Raised only after the lists are cleared, so a holder that sees the new number does not find
    // a session from before the reset.
    g_generation.fetch_add(1, std::memory_order_acq_rel);
}
