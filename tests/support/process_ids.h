#pragma once
// Ids of the calling process and thread as the operating system numbers them
// (what a log line header should show), found independently of the library.

namespace zil_test {

long current_process_id();
long current_thread_id();

}  // namespace zil_test
