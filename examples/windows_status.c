/* Windows: loads zil.dll at run time with LoadLibrary and prints the full
 * status of one printer.
 *
 *   windows_status ADDRESS [DLL]
 *
 * DLL defaults to "zil.dll" (found by the usual DLL search order). Exits 0
 * when everything was read, 1 on any failure. Nothing is linked against the
 * library: zil.h gives the types and the calling convention only. */
#include <stdio.h>
#include <string.h>

#include <windows.h>

#include <zil.h>

/* Types of the functions used, with the library's calling convention. */
typedef int32_t(ZIL_CALL* PFN_ZilInit)(CZilHandle**);
typedef void(ZIL_CALL* PFN_ZilUnInit)(CZilHandle*);
/* The three integers after the address are protocol, timeout in milliseconds and retries, in the
   order zil.h declares them. GetProcAddress carries no signature, so the compiler cannot notice
   when one of these types drifts from its declaration in zil.h. */
typedef int32_t(ZIL_CALL* PFN_ZilInitDevice)(CZilHandle*, const char*, int32_t, int32_t, int32_t);
typedef int32_t(ZIL_CALL* PFN_ZilGetPrinterInfo)(CZilHandle*, ZilPrinterInfo*);
/* One type serves the tray, toner and alert counts, which share a signature. */
typedef int32_t(ZIL_CALL* PFN_ZilGetCount)(CZilHandle*, int32_t*);
typedef int32_t(ZIL_CALL* PFN_ZilGetInputTrayInfo)(CZilHandle*, int32_t, ZilInputTrayInfo*);
typedef int32_t(ZIL_CALL* PFN_ZilGetTonerInfo)(CZilHandle*, int32_t, ZilTonerInfo*);
typedef int32_t(ZIL_CALL* PFN_ZilGetAlertInfo)(CZilHandle*, int32_t, ZilAlertInfo*);

/* Filled once by load() and used by main() and print_status(). The pointers lead into the loaded
   DLL, so none may be called after FreeLibrary(). */
static struct {
    PFN_ZilInit init;
    PFN_ZilUnInit uninit;
    PFN_ZilInitDevice init_device;
    PFN_ZilGetPrinterInfo printer_info;
    PFN_ZilGetCount input_tray_count;
    PFN_ZilGetInputTrayInfo input_tray;
    PFN_ZilGetCount toner_count;
    PFN_ZilGetTonerInfo toner;
    PFN_ZilGetCount alert_count;
    PFN_ZilGetAlertInfo alert;
} zil;

/* GetProcAddress answers a generic function pointer; the cast through
 * void (*)(void) says that the type is known. */
static void (*lookup(HMODULE dll, const char* name, int* missing))(void) {
    FARPROC p = GetProcAddress(dll, name);
    if (p == NULL) {
        fprintf(stderr, "zil.dll has no %s\n", name);
        *missing = 1;
    }
    /* A missing function still comes back as null here. Callers learn of it through the missing
       flag, which lookup() sets but never clears. */
    return (void (*)(void))p;
}

/* Looks up every name before answering, so one run reports all missing functions rather than just
   the first. Returns 1 only when the whole table is filled; the calls through zil do no null
   checks and depend on that. */
static int load(HMODULE dll) {
    int missing = 0;
    /* GetProcAddress matches names exactly, case included, so the DLL must export these plain
       names without calling-convention decoration. */
    zil.init = (PFN_ZilInit)lookup(dll, "ZilInit", &missing);
    zil.uninit = (PFN_ZilUnInit)lookup(dll, "ZilUnInit", &missing);
    zil.init_device = (PFN_ZilInitDevice)lookup(dll, "ZilInitDevice", &missing);
    zil.printer_info = (PFN_ZilGetPrinterInfo)lookup(dll, "ZilGetPrinterInfo", &missing);
    zil.input_tray_count = (PFN_ZilGetCount)lookup(dll, "ZilGetNumberOfInputTrayInfo", &missing);
    zil.input_tray = (PFN_ZilGetInputTrayInfo)lookup(dll, "ZilGetInputTrayInfo", &missing);
    zil.toner_count = (PFN_ZilGetCount)lookup(dll, "ZilGetNumberOfTonerInfo", &missing);
    zil.toner = (PFN_ZilGetTonerInfo)lookup(dll, "ZilGetTonerInfo", &missing);
    zil.alert_count = (PFN_ZilGetCount)lookup(dll, "ZilGetNumberOfAlertInfo", &missing);
    zil.alert = (PFN_ZilGetAlertInfo)lookup(dll, "ZilGetAlertInfo", &missing);
    return missing ? 0 : 1;
}

/* Values outside 1 to 5 give "?", among them 0 (no printer row) and -1 (no integer received). The
   caller prints the number as well, so they can still be told apart. */
static const char* printer_status_text(int32_t status) {
    switch (status) {
    case 1: return "other";
    case 2: return "unknown";
    case 3: return "idle";
    case 4: return "printing";
    case 5: return "warming up";
    default: return "?";
    }
}

/* Names of the detected-error bits, byte 0 then byte 1, most significant bit first. */
static const char* const kErrorBits[16] = {
    "low paper",          "no paper",           "low toner",         "no toner",
    "door open",          "jammed",             "offline",           "service requested",
    "input tray missing", "output tray missing", "marker supply missing", "output near full",
    "output full",        "input tray empty",   "overdue preventive maintenance", NULL,
};

/* The negative codes must be tested before the ratio, since they are markers and not amounts. A
   level of 250 with max 500 prints "250 of 500 (50%)"; 1 of 3 gives 33, as the division drops the
   fraction. With max 0 or negative, only the level is printed. 100LL widens the product:
   30,000,000 * 100 would overflow 32 bits. */
static void print_level(int32_t level, int32_t max) {
    if (level == -1) printf("no restriction");
    else if (level == -2) printf("unknown");
    else if (level == -3) printf("some remaining");
    else if (max > 0 && level >= 0) printf("%d of %d (%d%%)", (int)level, (int)max, (int)((level * 100LL) / max));
    else printf("%d", (int)level);
}

/* Prints status, trays, toner and alerts in that order and returns 1 only if every read succeeded.
   The first failure ends it with 0, leaving the sections already printed on the output. */
static int print_status(CZilHandle* handle) {
    ZilPrinterInfo info;
    int32_t status = zil.printer_info(handle, &info);
    if (status != ZIL_OK) {
        fprintf(stderr, "cannot read the printer status (error %d)\n", (int)status);
        return 0;
    }
    printf("Status: %s (%d)\n", printer_status_text(info.printer_status), (int)info.printer_status);
    printf("Detected errors: %02X %02X %02X %02X", info.error_state[0], info.error_state[1], info.error_state[2],
           info.error_state[3]);
    for (int bit = 0; bit < 16; ++bit) {
        /* Bit 9, for example, is byte 9 / 8 = 1 with mask 0x80 >> 1 = 0x40, "output tray missing".
           A first byte of 0x44 prints "no paper" and "jammed". The null entry has no name to print
           and is skipped. */
        if (kErrorBits[bit] != NULL && (info.error_state[bit / 8] & (0x80 >> (bit % 8))) != 0) {
            printf(", %s", kErrorBits[bit]);
        }
    }
    printf("\n");

    int32_t count = 0;
    /* The count call reads the table from the printer and keeps its rows in the handle; the record
       calls below copy from that list, so the count must come first. */
    status = zil.input_tray_count(handle, &count);
    if (status != ZIL_OK) {
        fprintf(stderr, "cannot read the input trays (error %d)\n", (int)status);
        return 0;
    }
    for (int32_t i = 0; i < count; ++i) {
        ZilInputTrayInfo tray;
        if ((status = zil.input_tray(handle, i, &tray)) != ZIL_OK) {
            fprintf(stderr, "cannot read input tray %d (error %d)\n", (int)i, (int)status);
            return 0;
        }
        /* Trays are shown from 1, while the library index and the error message above count from
           0. */
        printf("Input tray %d: %s, %s %s, ", (int)i + 1, tray.name, tray.media_color, tray.media_type);
        print_level(tray.current_level, tray.max_capacity);
        printf("\n");
    }

    if ((status = zil.toner_count(handle, &count)) != ZIL_OK) {
        fprintf(stderr, "cannot read the toner supplies (error %d)\n", (int)status);
        return 0;
    }
    for (int32_t i = 0; i < count; ++i) {
        ZilTonerInfo toner;
        if ((status = zil.toner(handle, i, &toner)) != ZIL_OK) {
            fprintf(stderr, "cannot read toner %d (error %d)\n", (int)i, (int)status);
            return 0;
        }
        printf("Toner: %s, ", toner.description);
        print_level(toner.level, toner.max_capacity);
        printf("\n");
    }

    if ((status = zil.alert_count(handle, &count)) != ZIL_OK) {
        fprintf(stderr, "cannot read the alerts (error %d)\n", (int)status);
        return 0;
    }
    for (int32_t i = 0; i < count; ++i) {
        ZilAlertInfo alert;
        if ((status = zil.alert(handle, i, &alert)) != ZIL_OK) {
            fprintf(stderr, "cannot read alert %d (error %d)\n", (int)i, (int)status);
            return 0;
        }
        printf("Alert: %s (severity %d, code %d)\n", alert.description, (int)alert.severity, (int)alert.code);
    }
    return 1;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: windows_status ADDRESS [DLL]\n");
        return 1;
    }
    const char* dll_name = argc > 2 ? argv[2] : "zil.dll";
    HMODULE dll = LoadLibraryA(dll_name);
    if (dll == NULL) {
        /* GetLastError() is evaluated before fprintf runs, so printing cannot overwrite the load
           error. */
        fprintf(stderr, "cannot load %s (Windows error %lu)\n", dll_name, (unsigned long)GetLastError());
        return 1;
    }
    if (!load(dll)) {
        FreeLibrary(dll);
        return 1;
    }

    /* Stays 0 unless print_status() succeeds, so every failure from here on shares the cleanup
       below and exits with 1. */
    int ok = 0;
    CZilHandle* handle = NULL;
    int32_t status = zil.init(&handle);
    if (status != ZIL_OK) {
        fprintf(stderr, "cannot make a library handle (error %d)\n", (int)status);
    } else {
        /* With 1000 ms and one retry, each exchange waits at most 2 seconds. */
        status = zil.init_device(handle, argv[1], ZIL_PROTOCOL_UDP, 1000, 1);
        if (status != ZIL_OK) {
            fprintf(stderr, "%s: cannot open the printer (error %d)\n", argv[1], (int)status);
        } else {
            ok = print_status(handle);
        }
        /* Needed even when opening failed: ZilInit() succeeded, so this program owns the handle. */
        zil.uninit(handle);
    }
    /* The handle is gone before the library is unloaded. */
    FreeLibrary(dll);
    return ok ? 0 : 1;
}
