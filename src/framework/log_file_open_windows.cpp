#include "framework/log_file_open.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

std::FILE* luc_open_log_file(const char* path, bool truncate) {
    // Opening the reparse point itself, not its target, shows a symbolic link
    // or junction at the path, which is then refused.
    HANDLE handle = CreateFileA(path, FILE_APPEND_DATA | (truncate ? GENERIC_WRITE : 0),
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                truncate ? CREATE_ALWAYS : OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(handle, &info) == 0 ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        CloseHandle(handle);
        return nullptr;
    }
    // From here the C runtime owns the handle: fclose closes it.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_APPEND | _O_TEXT);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, truncate ? "w" : "a");
    if (file == nullptr) _close(fd);
    return file;
}
