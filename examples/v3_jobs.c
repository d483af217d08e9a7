/* Opens one printer with SNMPv3 and lists its jobs.
 *
 *   v3_jobs ADDRESS USER md5|sha AUTH_PASS des|aes PRIV_PASS [CONTEXT]
 *
 * The user needs authentication and privacy (authPriv). A real program would
 * not take pass phrases on its command line, where other users can see them.
 * Exits 0 when the jobs were listed, 1 on any failure. */
#include <stdio.h>
#include <string.h>

#include <zil.h>

/* Copies a text into a fixed field; 0 when it does not fit. */
static int copy_field(char* field, size_t size, const char* text) {
    if (strlen(text) >= size) return 0;
    memcpy(field, text, strlen(text) + 1);
    return 1;
}

/* A job identifier may hold any byte: show the unprintable ones escaped. */
static void print_escaped(const char* text) {
    for (const unsigned char* p = (const unsigned char*)text; *p != '\0'; ++p) {
        if (*p >= 0x20 && *p < 0x7f && *p != '\\') putchar(*p);
        else printf("\\x%02X", *p);
    }
}

static void print_time(const ZilDateTime* t) {
    if (t->year == 0) {
        printf("-");
        return;
    }
    printf("%04d-%02d-%02d %02d:%02d:%02d", t->year, t->month, t->day, t->hour, t->minutes, t->seconds);
}

int main(int argc, char** argv) {
    if (argc < 7) {
        fprintf(stderr, "usage: v3_jobs ADDRESS USER md5|sha AUTH_PASS des|aes PRIV_PASS [CONTEXT]\n");
        return 1;
    }
    /* Start from zero: an empty text or an unknown code would keep the
     * library's built-in default instead. */
    ZilUsmParameters usm;
    memset(&usm, 0, sizeof usm);
    usm.security_level = ZIL_USM_AUTH_PRIV;
    usm.auth_protocol = strcmp(argv[3], "sha") == 0 ? ZIL_USM_AUTH_SHA : ZIL_USM_AUTH_MD5;
    usm.priv_protocol = strcmp(argv[5], "aes") == 0 ? ZIL_USM_PRIV_AES : ZIL_USM_PRIV_DES;
    if (!copy_field(usm.user_name, sizeof usm.user_name, argv[2]) ||
        !copy_field(usm.auth_pass_phrase, sizeof usm.auth_pass_phrase, argv[4]) ||
        !copy_field(usm.priv_pass_phrase, sizeof usm.priv_pass_phrase, argv[6]) ||
        (argc > 7 && !copy_field(usm.context_name, sizeof usm.context_name, argv[7]))) {
        fprintf(stderr, "an argument is too long\n");
        return 1;
    }

    CZilHandle* handle = NULL;
    int32_t status = ZilInit(&handle);
    if (status != ZIL_OK) {
        fprintf(stderr, "cannot make a library handle (error %d)\n", (int)status);
        return 1;
    }
    /* The library copies the record: it could be cleared right after. */
    status = ZilInitDeviceEx(handle, argv[1], ZIL_PROTOCOL_UDP, ZIL_SNMP_V3, &usm, 2000, 1);
    memset(&usm, 0, sizeof usm);
    if (status != ZIL_OK) {
        fprintf(stderr, "%s: cannot open the printer (error %d)\n", argv[1], (int)status);
        ZilUnInit(handle);
        return 1;
    }

    int32_t count = 0;
    status = ZilGetNumberOfJobInfo(handle, ZIL_JOBS_ALL, &count);
    if (status != ZIL_OK) {
        fprintf(stderr, "%s: cannot read the jobs (error %d)\n", argv[1], (int)status);
        ZilUnInit(handle);
        return 1;
    }
    printf("%d job(s)\n", (int)count);
    for (int32_t i = 0; i < count; ++i) {
        ZilJobInfo job;
        status = ZilGetJobInfo(handle, i, &job);
        if (status != ZIL_OK) {
            fprintf(stderr, "cannot read job %d (error %d)\n", (int)i, (int)status);
            ZilUnInit(handle);
            return 1;
        }
        printf("job ");
        print_escaped(job.job_id);
        printf(": type %d, state %d%s, ", (int)job.type, (int)job.int_6_9, job.int_6_9 == 17 ? " (done)" : "");
        print_escaped(job.text_6_3);
        printf(", ");
        print_time(&job.time_10_10);
        printf("\n");
    }
    ZilUnInit(handle);
    return 0;
}
