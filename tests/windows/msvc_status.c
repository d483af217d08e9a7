/* A C program of a Microsoft-toolchain developer: compiled for
 * x86_64-pc-windows-msvc and linked by lld-link against zil.lib, the import
 * library in Microsoft's format. Without a C runtime (Microsoft's is not
 * available here): its own entry point and kernel32 only, so no part of
 * mingw-w64 takes part. zil.h's record layout checks run under this ABI too.
 *
 *   msvc_status ADDRESS
 *
 * Prints the printer's status, input trays, toner supplies and alerts in the
 * lines of examples/windows_status.c; exits 0 when everything was read. */
#include <stdarg.h>

#include <zil.h>

typedef void* HANDLE;
#define STD_OUTPUT_HANDLE ((uint32_t)-11)
#define STD_ERROR_HANDLE ((uint32_t)-12)
__declspec(dllimport) HANDLE __stdcall GetStdHandle(uint32_t which);
__declspec(dllimport) int __stdcall WriteFile(HANDLE file, const void* data, uint32_t size, uint32_t* written,
                                              void* overlapped);
__declspec(dllimport) const char* __stdcall GetCommandLineA(void);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(uint32_t code);

/* Output is gathered and written once per stream. */
typedef struct {
    char text[8192];
    uint32_t length;
} Buffer;

static Buffer out_buffer, err_buffer;

static void put(Buffer* b, const char* s) {
    while (*s != '\0' && b->length < sizeof b->text) b->text[b->length++] = *s++;
}

/* Ends the texts of say(): a null pointer of pointer width through "...". */
#define END ((const char*)0)

/* Standard output: the texts up to END. */
static void say(const char* first, ...) {
    va_list more;
    va_start(more, first);
    for (const char* s = first; s != 0; s = va_arg(more, const char*)) put(&out_buffer, s);
    va_end(more);
}

static void put_int(Buffer* b, int32_t value) {
    char digits[12];
    int n = 0;
    uint32_t magnitude = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
    if (value < 0) put(b, "-");
    do {
        digits[n++] = (char)('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0u);
    while (n > 0) {
        char one[2];
        one[0] = digits[--n];
        one[1] = '\0';
        put(b, one);
    }
}

static void flush(Buffer* b, uint32_t which) {
    uint32_t written = 0;
    if (b->length > 0) WriteFile(GetStdHandle(which), b->text, b->length, &written, 0);
    b->length = 0;
}

static int failed(const char* what, int32_t status) {
    put(&err_buffer, "cannot ");
    put(&err_buffer, what);
    put(&err_buffer, " (error ");
    put_int(&err_buffer, status);
    put(&err_buffer, ")\n");
    return 0;
}

static void put_level(int32_t level, int32_t max) {
    if (level == -1) {
        say("no restriction", END);
    } else if (level == -2) {
        say("unknown", END);
    } else if (level == -3) {
        say("some remaining", END);
    } else {
        put_int(&out_buffer, level);
        if (max > 0 && level >= 0) {
            say(" of ", END);
            put_int(&out_buffer, max);
            say(" (", END);
            put_int(&out_buffer, (int32_t)(((int64_t)level * 100) / max));
            say("%)", END);
        }
    }
}

/* The first argument of the command line: the program's name is skipped,
 * quoted or not. */
static int first_argument(char* arg, uint32_t size) {
    const char* p = GetCommandLineA();
    uint32_t n = 0;
    if (*p == '"') {
        for (++p; *p != '\0' && *p != '"'; ++p) {
        }
        if (*p == '"') ++p;
    } else {
        while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    while (*p != '\0' && *p != ' ' && *p != '\t' && n + 1 < size) arg[n++] = *p++;
    arg[n] = '\0';
    return n > 0;
}

static const char* status_word(int32_t status) {
    static const char* const words[] = {"?", "other", "unknown", "idle", "printing", "warming up"};
    return status >= 1 && status <= 5 ? words[status] : words[0];
}

/* Records live outside the stack: a frame above a page would need the
 * C runtime's stack probe. */
static ZilPrinterInfo printer;
static ZilInputTrayInfo tray;
static ZilTonerInfo toner;
static ZilAlertInfo alert;

static int print_status(CZilHandle* handle) {
    int32_t count = 0;
    int32_t status = ZilGetPrinterInfo(handle, &printer);
    if (status != ZIL_OK) return failed("read the printer status", status);
    say("Status: ", status_word(printer.printer_status), " (", END);
    put_int(&out_buffer, printer.printer_status);
    say(")\n", END);

    if ((status = ZilGetNumberOfInputTrayInfo(handle, &count)) != ZIL_OK) return failed("read the input trays", status);
    for (int32_t i = 0; i < count; ++i) {
        if ((status = ZilGetInputTrayInfo(handle, i, &tray)) != ZIL_OK) return failed("read an input tray", status);
        say("Input tray ", END);
        put_int(&out_buffer, i + 1);
        say(": ", tray.name, ", ", tray.media_color, " ", tray.media_type, ", ", END);
        put_level(tray.current_level, tray.max_capacity);
        say("\n", END);
    }

    if ((status = ZilGetNumberOfTonerInfo(handle, &count)) != ZIL_OK) return failed("read the toner supplies", status);
    for (int32_t i = 0; i < count; ++i) {
        if ((status = ZilGetTonerInfo(handle, i, &toner)) != ZIL_OK) return failed("read a toner supply", status);
        say("Toner: ", toner.description, ", ", END);
        put_level(toner.level, toner.max_capacity);
        say("\n", END);
    }

    if ((status = ZilGetNumberOfAlertInfo(handle, &count)) != ZIL_OK) return failed("read the alerts", status);
    for (int32_t i = 0; i < count; ++i) {
        if ((status = ZilGetAlertInfo(handle, i, &alert)) != ZIL_OK) return failed("read an alert", status);
        say("Alert: ", alert.description, " (severity ", END);
        put_int(&out_buffer, alert.severity);
        say(", code ", END);
        put_int(&out_buffer, alert.code);
        say(")\n", END);
    }
    return 1;
}

static int run(void) {
    static char address[256];
    CZilHandle* handle = 0;
    int ok = 0;
    if (!first_argument(address, sizeof address)) {
        put(&err_buffer, "usage: msvc_status ADDRESS\n");
        return 0;
    }
    int32_t status = ZilInit(&handle);
    if (status != ZIL_OK) return failed("make a library handle", status);
    status = ZilInitDevice(handle, address, ZIL_PROTOCOL_UDP, 1000, 1);
    if (status == ZIL_OK) {
        ok = print_status(handle);
    } else {
        failed("open the printer", status);
    }
    ZilUnInit(handle);
    return ok;
}

void consumer_main(void) {
    const int ok = run();
    flush(&out_buffer, STD_OUTPUT_HANDLE);
    flush(&err_buffer, STD_ERROR_HANDLE);
    ExitProcess(ok ? 0u : 1u);
}
