/* Discovers the supported printers and prints the toner levels of each.
 *
 *   discover_toner [DESTINATION [TIMEOUT_MS]]
 *
 * DESTINATION is a broadcast address, a multicast group or one printer's IPv4
 * address (default: the IPv4 broadcast address 255.255.255.255). Exits 0 when
 * at least one printer was found and read, 1 on any failure, 2 when no
 * printer answered. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <zil.h>

/* A supply level as text: the Printer MIB's special values have names. */
static void print_level(const ZilTonerInfo* toner) {
    switch (toner->level) {
    case -1: printf("no restriction"); return;
    case -2: printf("unknown"); return;
    case -3: printf("some remaining"); return;
    default: break;
    }
    if (toner->max_capacity > 0 && toner->level >= 0) {
        printf("%d%% (%d of %d)", (int)((toner->level * 100LL) / toner->max_capacity), (int)toner->level,
               (int)toner->max_capacity);
    } else {
        printf("%d", (int)toner->level);
    }
}

/* Opens one printer and prints its toner supplies. 0 on success. */
static int print_toners(CZilHandle* handle, const char* address, int32_t timeout) {
    int32_t status = ZilInitDevice(handle, address, ZIL_PROTOCOL_UDP, timeout, 1);
    if (status != ZIL_OK) {
        fprintf(stderr, "%s: cannot open the printer (error %d)\n", address, (int)status);
        return 1;
    }
    int32_t count = 0;
    status = ZilGetNumberOfTonerInfo(handle, &count);
    if (status != ZIL_OK) {
        fprintf(stderr, "%s: cannot read the toner supplies (error %d)\n", address, (int)status);
        return 1;
    }
    for (int32_t i = 0; i < count; ++i) {
        ZilTonerInfo toner;
        status = ZilGetTonerInfo(handle, i, &toner);
        if (status != ZIL_OK) {
            fprintf(stderr, "%s: cannot read toner %d (error %d)\n", address, (int)i, (int)status);
            return 1;
        }
        printf("  %s: ", toner.description);
        print_level(&toner);
        printf("\n");
    }
    return 0;
}

int main(int argc, char** argv) {
    const char* destination = argc > 1 ? argv[1] : NULL;
    const int32_t timeout = argc > 2 ? (int32_t)atoi(argv[2]) : 1000;

    CZilHandle* handle = NULL;
    int32_t status = ZilInit(&handle);
    if (status != ZIL_OK) {
        fprintf(stderr, "cannot make a library handle (error %d)\n", (int)status);
        return 1;
    }

    /* Listens for (1 + 1) x timeout milliseconds, however many printers answer. */
    int32_t found = 0;
    status = ZilFindDeviceSNMP(handle, destination, ZIL_PROTOCOL_UDP, timeout, 1, &found);
    if (status != ZIL_OK) {
        fprintf(stderr, "discovery failed (error %d)\n", (int)status);
        ZilUnInit(handle);
        return 1;
    }
    printf("%d printer(s) found\n", (int)found);

    /* Opening a printer does not touch the discovery result, so the loop can
     * open each printer as it reads the result. */
    int failed = 0;
    char address[64], model[64], extra[64], oid[64];
    while (ZilGetDeviceNext(handle, address, model, extra, oid) == 1) {
        printf("%s  %s  (%s)\n", address, model, oid);
        if (print_toners(handle, address, timeout) != 0) failed = 1;
    }

    ZilUnInit(handle);
    if (failed) return 1;
    return found > 0 ? 0 : 2;
}
