/* Compiled as C11 with -Wall -Werror -pedantic: the public header is valid C,
 * and a C caller reaches libzil.so through it. Exit 0 when every check holds. */
#include <stdio.h>
#include <string.h>

#include "zil.h"

/* Calls public functions from plain C, checks their results and two structure sizes, and turns the
   outcome into the exit status. Each check goes through expect, which prints and counts a failure
   and carries on, so one failure does not hide later ones. The calls share one handle on which no
   device is opened, hence the ZIL_E_NO_DEVICE answers. */
static int failures = 0;

static void expect(int ok, const char* what) {
    if (!ok) {
        printf("FAILED: %s\n", what);
        ++failures;
    }
}

int main(void) {
    CZilHandle* handle = NULL;
    ZilUsmParameters usm;
    ZilJobInfo job;
    ZilStorageInfo storage;
    /* A marker value: the refused discovery and the refused job query both receive its address,
       and the check for 7 shows that neither wrote to it. */
    int32_t count = 7;
    char address[64], model[64], extra[64], oid[64];

    memset(&usm, 0, sizeof usm);
    memset(&job, 0, sizeof job);
    expect(sizeof(ZilUsmParameters) == 716, "ZilUsmParameters is 716 bytes");
    expect(sizeof job == 1336, "ZilJobInfo is 1336 bytes");

    expect(ZilInit(NULL) == ZIL_E_INVALID_ARG, "ZilInit(NULL)");
    expect(ZilInit(&handle) == ZIL_OK && handle != NULL, "ZilInit");
    expect(ZilCommandString(handle, "CmdSetCommunityFind", "secret") == ZIL_OK, "community");
    expect(ZilCommandString(handle, "cmdsetcommunityfind", "secret") == ZIL_E_NOT_SUPPORTED, "command case");
    expect(ZilCommandInteger(handle, "x", 1) == ZIL_E_NOT_SUPPORTED, "integer command");
    expect(ZilFindDeviceSNMPEx(handle, NULL, 4, ZIL_SNMP_V3, &usm, 100, 0, &count) == ZIL_E_INVALID_ARG,
           "unmapped protocol");
    expect(ZilGetDeviceNext(handle, address, model, extra, oid) == 0, "no discovery result");
    expect(ZilGetNumberOfJobInfo(handle, ZIL_JOBS_ALL, &count) == ZIL_E_NO_DEVICE, "no device");
    expect(ZilGetStorageInfo(handle, 0, &storage) == ZIL_E_NO_DEVICE, "no device record");
    expect(count == 7, "count untouched");
    ZilUnInit(handle);
    ZilUnInit(NULL);
    (void)ZilTransportAvailable(ZIL_PROTOCOL_UDP);

    printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
