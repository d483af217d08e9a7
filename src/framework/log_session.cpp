/*
 * Formats log lines and sends them to the outputs of one session. A call to log goes through
 * log_v, which drops unwanted levels without a lock, to emit, which takes the lock, builds header,
 * indent and message in a stack buffer and passes the line to each output in turn. The setters
 * change the state emit reads under that same lock, so a line sees one consistent set of settings.
 * Outputs are held as plain pointers and must stay alive while the session can still write to
 * them.
 */
#include "framework/log_session.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "framework/log_clock.h"

namespace {

// Level texts are exactly 7 characters; any other level value gets none.
const char* level_text(std::int32_t level) {
    switch (level) {
        case LOG_ERROR: return "Error, ";
        case LOG_WARN: return "Warn , ";
        case LOG_INFO: return "Info , ";
        case LOG_DEBUG: return "Debug, ";
        case LOG_TRACE: return "Trace, ";
        case LOG_ALL: return "All  , ";
        default: return "";
    }
}

// The indent never needs to be longer than a whole line.
constexpr std::size_t kMaxIndentText = CLucLogSession::kLineLimit;

}  // namespace

bool luc_log_output_same_name(ILucLogOutput* output, const char* name) {
    const char* own = output != nullptr ? output->get_name() : nullptr;
    // With at least one side null, comparing the pointers answers true just when both are null;
    // strcmp must not see a null.
    if (own == nullptr || name == nullptr) return own == name;
    return std::strcmp(own, name) == 0;
}

CLucLogSession* CLucLogSession::create(const char* name, std::int32_t* status) noexcept {
    if (name == nullptr) {
        luc::set_status(status, luc::kInvalidArg);
        return nullptr;
    }
    CLucLogSession* session = new (std::nothrow) CLucLogSession();
    // Both failures share one path: deleting a null pointer does nothing, and a failed name copy
    // frees the half-made session.
    if (session == nullptr || session->m_name.assign(name) != luc::kOk) {
        delete session;
        luc::set_status(status, luc::kNoMemory);
        return nullptr;
    }
    luc::set_status(status, luc::kOk);
    return session;
}

std::int32_t CLucLogSession::query_interface(LucIid iid, void** out) {
    ILucLogSession* primary = this;
    return luc_query_table(iid, out,
                           {{kIidLucUnknown, primary},
                            {kIidLucLogSession, primary},
                            {kIidLucLogSessionClass, static_cast<CLucLogSession*>(this)}});
}

bool CLucLogSession::has_output_named(const char* name) const {
    for (std::size_t i = 0; i < m_outputs.size(); ++i) {
        if (luc_log_output_same_name(m_outputs[i], name)) return true;
    }
    return false;
}

std::int32_t CLucLogSession::add_output(ILucLogOutput* output) {
    if (output == nullptr) return luc::kInvalidArg;
    std::lock_guard<std::mutex> guard(m_lock);
    // Check and insertion share one hold of the lock, so two threads cannot both add an output of
    // the same name. The duplicate is not stored, yet the answer is kOk.
    if (has_output_named(output->get_name())) return luc::kOk;
    return m_outputs.push_back(output) ? luc::kOk : luc::kNoMemory;
}

// Takes a reference so that the value is read after the lock is held; a by-value parameter would
// be read by the caller before it.
std::int32_t CLucLogSession::read_locked(const std::int32_t& setting) {
    std::lock_guard<std::mutex> guard(m_lock);
    return setting;
}

void CLucLogSession::write_locked(std::int32_t& setting, std::int32_t value) {
    std::lock_guard<std::mutex> guard(m_lock);
    setting = value;
}

void CLucLogSession::set_level(std::int32_t mask) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_level = mask;
    // Stored under the lock together with m_level, so the two cannot end up with values from
    // different calls.
    m_level_seen.store(mask, std::memory_order_release);
}

std::int32_t CLucLogSession::get_level() { return read_locked(m_level); }

void CLucLogSession::rebuild_indent() {
    m_indent_text.clear();
    // Must come before the cast below, which would turn a negative depth into a huge size.
    if (m_indent <= 0) return;
    // Four blanks per step: depth 3 gives 12, and depth 300 would give 1200 but is cut to 1024.
    const std::size_t want = static_cast<std::size_t>(m_indent) * 4;
    const std::size_t n = want < kMaxIndentText ? want : kMaxIndentText;
    char blanks[kMaxIndentText];
    std::memset(blanks, ' ', n);
    m_indent_text.assign(blanks, n);  // out of memory: no indent, still logs
}

void CLucLogSession::set_indent(std::int32_t depth) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_indent = depth;
    rebuild_indent();
}

std::int32_t CLucLogSession::get_indent() { return read_locked(m_indent); }

std::int32_t CLucLogSession::set_columns(std::int32_t switches) {
    write_locked(m_columns, switches);
    return luc::kOk;
}

std::int32_t CLucLogSession::get_columns() { return read_locked(m_columns); }

std::int32_t CLucLogSession::set_radix(std::int32_t radix) {
    if (radix != 10 && radix != 16) return luc::kInvalidArg;
    write_locked(m_radix, radix);
    return luc::kOk;
}

std::int32_t CLucLogSession::get_radix() { return read_locked(m_radix); }

std::int32_t CLucLogSession::log(std::int32_t level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The qualified call stays in this class even if a derived class overrides log_v.
    const std::int32_t status = CLucLogSession::log_v(level, format, args);
    va_end(args);
    return status;
}

std::int32_t CLucLogSession::log_v(std::int32_t level, const char* format, va_list args) {
    // Levels are matched by bits: level 4 against mask 3 shares none and is dropped, against mask
    // 6 it passes. A mask of 0 drops every line, and a dropped line counts as success.
    if ((level & m_level_seen.load(std::memory_order_acquire)) == 0) return luc::kOk;
    if (format == nullptr) return emit(level, nullptr, nullptr);
    // Where va_list is an array type, the parameter has decayed to a pointer and its address has
    // the wrong type for emit. A local copy has the true type on every platform.
    va_list copy;
    va_copy(copy, args);
    const std::int32_t status = emit(level, format, &copy);
    va_end(copy);
    return status;
}

// Needs an object made with new, as create does; the pointer is dead afterwards.
void CLucLogSession::destroy() { delete this; }

void CLucLogSession::reset() {
    std::lock_guard<std::mutex> guard(m_lock);
    // Empties the list without releasing the outputs.
    m_outputs.clear();
    m_level = 0;
    m_level_seen.store(0, std::memory_order_release);
    m_indent = 0;
    m_indent_text.clear();
    m_columns = kDefaultColumns;
    m_radix = 10;
}

std::size_t CLucLogSession::format_header(char* line, const char* name, std::int32_t level, std::int32_t columns,
                                          std::int32_t radix) noexcept {
    const std::size_t room = kLineLimit + 1;
    std::size_t len = 0;
    // snprintf returns the length it wanted, which can exceed what fitted. Capping at kLineLimit
    // keeps room - len at 1 or more for the next call; a negative error result adds nothing.
    auto put = [&](int written) {
        if (written > 0) len += static_cast<std::size_t>(written);
        if (len > kLineLimit) len = kLineLimit;
    };

    if ((columns & LOG_COLUMN_TIME) != 0) {
        LucLocalTime now{};
        NLucLogClock::local_time(&now);
        put(std::snprintf(line + len, room - len, "%04d/%02d/%02d %02d:%02d:%02d:%03d", now.year, now.month,
                          now.day, now.hour, now.minute, now.second, now.millisecond));
    } else {
        // A column switched off is filled with blanks of the same width, so later columns stay
        // aligned. With ids of up to 8 characters and a known level the header is 25 + 10 + 10 +
        // 18 + 7 = 70 characters.
        put(std::snprintf(line + len, room - len, "%23s", ""));
    }
    put(std::snprintf(line + len, room - len, ", "));

    const unsigned long ids[2] = {NLucLogClock::process_id(), NLucLogClock::thread_id()};
    const std::int32_t switches[2] = {LOG_COLUMN_PROCESS, LOG_COLUMN_THREAD};
    for (int i = 0; i < 2; ++i) {
        if ((columns & switches[i]) == 0) {
            put(std::snprintf(line + len, room - len, "%8s", ""));
        } else if (radix == 16) {
            // Id 255 prints as 000000FF here; with any other radix it prints in decimal, padded
            // with blanks to 8.
            put(std::snprintf(line + len, room - len, "%08lX", ids[i]));
        } else {
            put(std::snprintf(line + len, room - len, "%8ld", static_cast<long>(ids[i])));
        }
        put(std::snprintf(line + len, room - len, ", "));
    }

    // The name is padded or cut to exactly 16 characters.
    put(std::snprintf(line + len, room - len, "%-16.16s, %s", name != nullptr ? name : "", level_text(level)));
    return len;
}

std::int32_t CLucLogSession::emit(std::int32_t level, const char* format, va_list* args) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Checked again because the level may have changed between the unlocked test and taking the
    // lock.
    if ((level & m_level) == 0) return luc::kOk;

    char line[kLineLimit + 1];
    line[kLineLimit] = '\0';
    std::size_t len = format_header(line, m_name.c_str(), level, m_columns, m_radix);

    std::size_t indent = m_indent_text.length();
    // After a 70-character header 954 characters remain, so a longer indent is cut to that and
    // leaves no space for the message.
    if (indent > kLineLimit - len) indent = kLineLimit - len;
    std::memcpy(line + len, m_indent_text.c_str(), indent);
    len += indent;
    line[len] = '\0';

    if (len < kLineLimit) {
        const std::size_t room = kLineLimit - len + 1;  // characters left plus the zero
        if (format != nullptr) {
            // Cuts a long message and still ends it with a zero: after 70 characters of header and
            // 4 of indent, room is 951, so 950 characters fit.
            std::vsnprintf(line + len, room, format, *args);
        } else {
            std::snprintf(line + len, room, "%s", "(client was about to output null message...)");
        }
    }

    std::int32_t result = luc::kOk;
    for (std::size_t i = 0; i < m_outputs.size(); ++i) {
        // Runs under m_lock, so an output must not log to this same session from write. A failing
        // output does not keep the line from the others, and the last failure is answered.
        const std::int32_t status = m_outputs[i]->write(line);
        if (status != luc::kOk) result = status;
    }
    return result;
}
