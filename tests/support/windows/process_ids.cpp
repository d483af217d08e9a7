/*
 * Gives the Windows ids of the calling process and thread as long.
 */
#include "support/process_ids.h"

#include <windows.h>

namespace zil_test {

long current_process_id() { return static_cast<long>(::GetCurrentProcessId()); }
long current_thread_id() { return static_cast<long>(::GetCurrentThreadId()); }

}  // namespace zil_test
