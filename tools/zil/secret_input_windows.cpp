/*
 * Gets a pass phrase as the first line of a file or of standard input, or typed at the console
 * with echo off. Both ways return one line without its line ending, kept to kMaxLine bytes, and
 * report a failure as false plus a sentence in *error. An empty line counts as success, so a
 * caller that needs a non-empty secret has to check for that.
 */
#include "secret_input.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zil_tool {

namespace {

constexpr std::size_t kMaxLine = 4096;

// Reads one line, character by character so nothing after it is consumed.
bool read_line(std::FILE* file, std::string* line) {
    line->clear();
    while (line->size() < kMaxLine) {
        const int c = std::fgetc(file);
        if (c == EOF) {
            if (std::ferror(file)) return false;
            break;
        }
        if (c == '\n') break;
        line->push_back(static_cast<char>(c));
    }
    // Files are opened in binary mode, so a CR LF ending arrives whole: "abc\r\n" gives "abc".
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
}

}  // namespace

bool read_secret_file(const std::string& path, std::string* secret, std::string* error) {
    const bool from_stdin = path == "-";
    std::FILE* file = from_stdin ? stdin : std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = "cannot open the pass phrase file " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = read_line(file, secret);
    // fclose may change errno, so the cause of a failed read is kept before it.
    const int saved = errno;
    if (!from_stdin) std::fclose(file);
    if (!ok) {
        *error = "cannot read the pass phrase from " + (from_stdin ? std::string("standard input") : path) + ": " +
                 std::strerror(saved);
        return false;
    }
    return true;
}

bool ask_secret(const std::string& prompt, std::string* secret, std::string* error) {
    // The console itself, also when standard input is redirected.
    HANDLE input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    HANDLE output = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD saved = 0;
    if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE || GetConsoleMode(input, &saved) == 0) {
        // One of the two handles may have opened, so the failure path closes whichever did.
        if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
        if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
        *error = "--ask-pass needs a terminal";
        return false;
    }
    // With line input on, ReadFile returns after Enter. The saved mode is put back below whether
    // the read succeeds or fails.
    SetConsoleMode(input, (saved | ENABLE_LINE_INPUT) & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    DWORD written = 0;
    WriteFile(output, prompt.data(), static_cast<DWORD>(prompt.size()), &written, nullptr);
    secret->clear();
    bool ok = true;
    for (;;) {
        char c = 0;
        DWORD got = 0;
        if (ReadFile(input, &c, 1, &got, nullptr) == 0) {
            ok = false;
            break;
        }
        if (got == 0 || c == '\n') break;
        // Bytes past the limit are read and dropped, so the rest of a long line does not stay in
        // the console for the next reader.
        if (secret->size() < kMaxLine) secret->push_back(c);
    }
    if (!secret->empty() && secret->back() == '\r') secret->pop_back();
    SetConsoleMode(input, saved);
    WriteFile(output, "\r\n", 2, &written, nullptr);  // the Enter that was not echoed
    CloseHandle(input);
    CloseHandle(output);
    if (!ok) *error = "cannot read the pass phrase from the terminal";
    return ok;
}

}  // namespace zil_tool
