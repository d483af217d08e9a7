#include "framework/log_clock.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace NLucLogClock {

void local_time(LucLocalTime* now) noexcept {
    timespec clock{};
    clock_gettime(CLOCK_REALTIME, &clock);
    tm local{};
    localtime_r(&clock.tv_sec, &local);
    *now = LucLocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec, static_cast<int>(clock.tv_nsec / 1000000)};
}

unsigned long process_id() noexcept { return static_cast<unsigned long>(getpid()); }

// The kernel's thread id, as tools such as ps and gdb show it.
unsigned long thread_id() noexcept { return static_cast<unsigned long>(syscall(SYS_gettid)); }

}  // namespace NLucLogClock
