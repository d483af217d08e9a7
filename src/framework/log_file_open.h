// Opening the log file is the one platform-specific step of the file output.
#pragma once

#include <cstdio>

// Opens the log file for appending, or truncated after a rotation. A link at
// the path is refused (null): the log must not write through a link that
// someone planted there into another file.
std::FILE* luc_open_log_file(const char* path, bool truncate);
