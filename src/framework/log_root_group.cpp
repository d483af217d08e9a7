/*
 * Keeps default settings and outputs and repeats each change on the attached sessions. A change
 * holds the members lock from the root's own update to the last member call, so a session being
 * attached cannot miss it. The session lock is taken inside the members lock and let go before
 * members are called. Members run with the members lock held, so they must not call back into the
 * group.
 */
#include "framework/log_root_group.h"

CLucLogRootGroup::CLucLogRootGroup() noexcept { m_name.assign("All"); }

std::int32_t CLucLogRootGroup::query_interface(LucIid iid, void** out) {
    ILucLogSession* primary = this;
    return luc_query_table(iid, out,
                           {{kIidLucUnknown, primary},
                            {kIidLucLogSession, primary},
                            {kIidLucLogGroup, static_cast<ILucLogGroup*>(this)},
                            {kIidLucLogRootGroupClass, this}});
}

std::int32_t CLucLogRootGroup::add_output(ILucLogOutput* output) {
    if (output == nullptr) return luc::kInvalidArg;
    std::lock_guard<std::mutex> members(m_members_lock);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A name already held counts as done, and the members are not asked.
        if (has_output_named(output->get_name())) return luc::kOk;
        if (!m_outputs.push_back(output)) return luc::kNoMemory;
    }
    std::int32_t result = luc::kOk;
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        // A failing member does not stop the loop, and the last failure is answered: statuses 0,
        // -3, 0 give -3.
        const std::int32_t status = m_members[i]->add_output(output);
        if (status != luc::kOk) result = status;
    }
    return result;
}

void CLucLogRootGroup::set_level(std::int32_t mask) {
    std::lock_guard<std::mutex> members(m_members_lock);
    // The qualified name bypasses virtual dispatch, which would come back here and lock the same
    // mutex again.
    CLucLogSession::set_level(mask);
    for (std::size_t i = 0; i < m_members.size(); ++i) m_members[i]->set_level(mask);
}

void CLucLogRootGroup::set_indent(std::int32_t depth) {
    std::lock_guard<std::mutex> members(m_members_lock);
    CLucLogSession::set_indent(depth);
    for (std::size_t i = 0; i < m_members.size(); ++i) m_members[i]->set_indent(depth);
}

std::int32_t CLucLogRootGroup::set_columns(std::int32_t switches) {
    std::lock_guard<std::mutex> members(m_members_lock);
    CLucLogSession::set_columns(switches);
    for (std::size_t i = 0; i < m_members.size(); ++i) m_members[i]->set_columns(switches);
    return luc::kOk;
}

std::int32_t CLucLogRootGroup::set_radix(std::int32_t radix) {
    std::lock_guard<std::mutex> members(m_members_lock);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Written directly because the base setter refuses values other than 10 and 16.
        m_radix = radix;
    }
    for (std::size_t i = 0; i < m_members.size(); ++i) m_members[i]->set_radix(radix);
    return luc::kOk;
}

void CLucLogRootGroup::reset() {
    std::lock_guard<std::mutex> members(m_members_lock);
    // Drops just the pointers; former members keep their settings and outputs.
    m_members.clear();
    CLucLogSession::reset();
}

std::int32_t CLucLogRootGroup::attach(ILucLogSession* session) {
    if (session == nullptr || session == static_cast<ILucLogSession*>(this)) return luc::kInvalidArg;
    std::lock_guard<std::mutex> members(m_members_lock);
    if (m_members.index_of(session) != CLucPtrArray<ILucLogSession>::npos) return luc::kOk;

    // Copied out so that the session lock is free during the calls below. The root's setters need
    // the members lock first, so these values cannot go stale meanwhile.
    std::int32_t level, columns, radix, indent;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        level = m_level;
        columns = m_columns;
        radix = m_radix;
        indent = m_indent;
    }
    session->set_level(level);
    std::int32_t status = session->set_columns(columns);
    if (status == luc::kOk) status = session->set_radix(radix);
    if (status == luc::kOk) session->set_indent(indent);
    // The root's outputs change only under the members lock, held here.
    for (std::size_t i = 0; status == luc::kOk && i < m_outputs.size(); ++i) {
        status = session->add_output(m_outputs[i]);
    }
    // Joining comes last, so a session that failed is no member, though settings copied before the
    // failure stay in it.
    if (status != luc::kOk) return status;
    return m_members.push_back(session) ? luc::kOk : luc::kNoMemory;
}

ILucLogSession* CLucLogRootGroup::detach(ILucLogSession* session) {
    std::lock_guard<std::mutex> members(m_members_lock);
    const std::size_t i = m_members.index_of(session);
    if (session == nullptr || i == CLucPtrArray<ILucLogSession>::npos) return nullptr;
    m_members.erase_at(i);
    // The session is handed back, not freed, and keeps the settings and outputs it got from the
    // root.
    return session;
}

std::size_t CLucLogRootGroup::member_count() {
    std::lock_guard<std::mutex> members(m_members_lock);
    return m_members.size();
}
