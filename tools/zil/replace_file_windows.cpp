// replace_file on Windows: a new file beside the target, FlushFileBuffers,
// then MoveFileEx over the target.
#include <windows.h>

#include <string>

#include "prometheus_sd.h"

namespace zil_tool {

namespace {

// Falls back to "error " and the number when the system has no text for the code. The buffer is
// allocated by the system, hence LocalFree.
std::string system_message(DWORD code) {
    char* text = nullptr;
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = n > 0 && text != nullptr ? std::string(text, n) : "error " + std::to_string(code);
    if (text != nullptr) LocalFree(text);
    // System messages end in a full stop and a line break, which would spoil a sentence built
    // around them.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}

}  // namespace

bool replace_file(const std::string& path, const std::string& content, std::string* reason) {
    // A rename would put a plain file in place of a directory or a link.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
        *reason = "it exists and is not a regular file";
        return false;
    }
    const std::string temp = path + ".tmp" + std::to_string(GetCurrentProcessId());
    // CREATE_NEW fails if the name is already there, so an existing file is never overwritten.
    HANDLE file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *reason = "cannot make the new file " + temp + ": " + system_message(GetLastError());
        return false;
    }
    auto fail = [&](const std::string& what) {
        // Read first, because closing and deleting can change the last error. The handle is closed
        // before the delete, since it was opened without sharing.
        const DWORD code = GetLastError();
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        DeleteFileA(temp.c_str());
        *reason = what + ": " + system_message(code);
        return false;
    };
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        DWORD written = 0;
        // WriteFile counts in 32 bits, so larger content goes out in pieces of at most 256 MiB.
        const DWORD chunk = left > 0x10000000 ? 0x10000000 : static_cast<DWORD>(left);
        if (!WriteFile(file, p, chunk, &written, nullptr) || written == 0) return fail("cannot write " + temp);
        p += written;
        left -= written;
    }
    if (!FlushFileBuffers(file)) return fail("cannot flush " + temp + " to the disk");
    const HANDLE closing = file;
    // Marked closed before CloseHandle runs, so that fail does not close the handle a second time.
    file = INVALID_HANDLE_VALUE;
    if (!CloseHandle(closing)) return fail("cannot write " + temp);
    // Possible only after the close, as the open handle shares no access.
    if (!MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail("cannot rename the new file to " + path);
    return true;
}

}  // namespace zil_tool
