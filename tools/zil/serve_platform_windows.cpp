#include "serve_platform.h"

#include <winsock2.h>
#include <windows.h>

namespace zil_tool {

namespace {

// Manual-reset events: a stop request, and wake() from the server's end.
HANDLE g_stop_event = nullptr;
HANDLE g_wake_event = nullptr;
bool g_sockets_started = false;

BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        SetEvent(g_stop_event);
        // Windows ends the process when the handler of a closing console
        // returns; the server gets a moment to stop first.
        if (event == CTRL_CLOSE_EVENT) Sleep(2000);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

ServePlatform::ServePlatform() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        error_ = "cannot start Windows Sockets";
        return;
    }
    g_sockets_started = true;
    g_stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_wake_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (g_stop_event == nullptr || g_wake_event == nullptr ||
        !SetConsoleCtrlHandler(on_console_event, TRUE)) {
        error_ = "cannot set up the console control handling of the server";
    }
}

ServePlatform::~ServePlatform() {
    SetConsoleCtrlHandler(on_console_event, FALSE);
    for (HANDLE* h : {&g_stop_event, &g_wake_event}) {
        if (*h != nullptr) CloseHandle(*h);
        *h = nullptr;
    }
    if (g_sockets_started) WSACleanup();
    g_sockets_started = false;
}

bool ServePlatform::wait() {
    const HANDLE events[] = {g_stop_event, g_wake_event};
    return WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0;
}

void ServePlatform::wake() { SetEvent(g_wake_event); }

void prepare_listen_socket(std::intptr_t socket) {
    // Windows' SO_REUSEADDR would let another program take the port over;
    // SO_EXCLUSIVEADDRUSE keeps it this server's.
    const BOOL yes = TRUE;
    ::setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
                 sizeof yes);
}

void widen_listen_backlog(std::intptr_t socket) {
    // Winsock keeps the first backlog of a listening socket; asking costs nothing.
    if (socket != -1) ::listen(static_cast<SOCKET>(socket), SOMAXCONN);
}

}  // namespace zil_tool
