// What the log line header needs from the operating system: the local time
// to the millisecond and the ids of the calling process and thread.
#pragma once

struct LucLocalTime {
    int year;  // e.g. 2026
    int month; // 1-12
    int day;
    int hour;
    int minute;
    int second;
    int millisecond;
};

namespace NLucLogClock {
void local_time(LucLocalTime* now) noexcept;
unsigned long process_id() noexcept;
unsigned long thread_id() noexcept;
}  // namespace NLucLogClock
