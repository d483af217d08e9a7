/*
 * Supplies the log header's time and ids through Win32 calls; SYSTEMTIME holds full years and
 * months from 1, so no field needs an offset.
 */
#include "framework/log_clock.h"

#include <windows.h>

namespace NLucLogClock {

void local_time(LucLocalTime* now) noexcept {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    *now = LucLocalTime{local.wYear, local.wMonth, local.wDay, local.wHour,
                        local.wMinute, local.wSecond, local.wMilliseconds};
}

unsigned long process_id() noexcept { return GetCurrentProcessId(); }

unsigned long thread_id() noexcept { return GetCurrentThreadId(); }

}  // namespace NLucLogClock
