/*
 * Opens a descriptor first, because O_NOFOLLOW makes open fail on a link and standard fopen modes
 * cannot ask for that.
 */
#include "framework/log_file_open.h"

#include <fcntl.h>
#include <unistd.h>

std::FILE* luc_open_log_file(const char* path, bool truncate) {
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND);
    const int fd = ::open(path, flags, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, truncate ? "w" : "a");
    // A failed fdopen leaves the descriptor with the caller.
    if (file == nullptr) ::close(fd);
    return file;
}
