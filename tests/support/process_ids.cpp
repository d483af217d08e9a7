/*
 * Asks the kernel for the caller's process id and thread id.
 */
#include "support/process_ids.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace zil_test {

long current_process_id() { return ::getpid(); }
long current_thread_id() { return ::syscall(SYS_gettid); }

}  // namespace zil_test
