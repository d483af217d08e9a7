/* libzil: find network printers and read their state over SNMP.
 *
 * Plain C interface. Every function except ZilTransportAvailable works on a
 * handle made by ZilInit and ended by ZilUnInit. Functions that return a
 * status answer 0 on success and a negative code on failure (ZIL_E_*); a code
 * not listed here comes unchanged from the layer that failed.
 *
 * Records are little-endian with fixed offsets and no hidden padding; every
 * text is NUL-terminated inside its field. */
#ifndef ZIL_H
#define ZIL_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(ZIL_BUILDING_LIBRARY)
#define ZIL_API __declspec(dllexport)
#else
#define ZIL_API __declspec(dllimport)
#endif
#define ZIL_CALL __stdcall
#else
#define ZIL_API __attribute__((visibility("default")))
#define ZIL_CALL
#endif

#ifdef __cplusplus
#define ZIL_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define ZIL_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#ifdef __cplusplus
class CZilHandle;
extern "C" {
#else
typedef struct CZilHandle CZilHandle;
#endif

/* Return codes. */
enum {
    ZIL_OK = 0,
    ZIL_E_VERSION_FORMAT = -1,     /* controller version text not understood */
    ZIL_E_INVALID_ARG = -2,        /* null pointer, value out of range, other model */
    ZIL_E_NO_MEMORY = -3,          /* out of memory, or no address service */
    ZIL_E_NOT_SUPPORTED = -5,      /* unknown command or option name */
    ZIL_E_NOT_AVAILABLE = -7,      /* binding missing from a reply, SET refused */
    ZIL_E_NO_DEVICE = -8,          /* no device is open on the handle */
    ZIL_E_LOAD_FAILED = -10,       /* socket library cannot be loaded */
    ZIL_E_INDEX_RANGE = -11,       /* record or option index out of range */
    ZIL_E_SOCKET_CREATE = -201,
    ZIL_E_SOCKET_BIND = -202,
    ZIL_E_TIMEOUT = -203,          /* no reply within time-out and retries */
    ZIL_E_RECEIVE = -204,
    ZIL_E_SEND = -205,
    ZIL_E_CANNOT_SPLIT = -212,     /* request too big and cannot be split */
    ZIL_E_SNMPV3 = -214,
    ZIL_E_DECODE = -250,
    ZIL_E_INDEX_ARC = -401         /* table index arc above 255 */
};

/* Caller protocol numbers. */
enum {
    ZIL_PROTOCOL_UDP = 1,   /* UDP over IPv4 */
    ZIL_PROTOCOL_IPX = 2,
    ZIL_PROTOCOL_OTHER = 3, /* accepted, served by no transport */
    ZIL_PROTOCOL_UDP6 = 5   /* UDP over IPv6 */
};

/* SNMP versions of the "Ex" functions; any other value: community-based. */
enum { ZIL_SNMP_V1 = 0, ZIL_SNMP_V2C = 1, ZIL_SNMP_V3 = 2 };

/* Codes of ZilUsmParameters; any other value keeps the library's default. */
enum { ZIL_USM_NO_AUTH_NO_PRIV = 0, ZIL_USM_AUTH_NO_PRIV = 1, ZIL_USM_AUTH_PRIV = 2 };
enum { ZIL_USM_AUTH_NONE = 0, ZIL_USM_AUTH_MD5 = 1, ZIL_USM_AUTH_SHA = 2 };
enum { ZIL_USM_PRIV_NONE = 0, ZIL_USM_PRIV_DES = 1, ZIL_USM_PRIV_AES = 2 };

/* Job filters of ZilGetNumberOfJobInfo and selectors of ZilGetCharSet. */
enum { ZIL_JOBS_ALL = 0, ZIL_JOBS_NOT_17 = 1, ZIL_JOBS_17 = 2 };
enum { ZIL_CHARSET_PRINTER = 0, ZIL_CHARSET_JOBS = 1 };

/* SNMPv3 parameters: 716 bytes. Empty texts keep the library's defaults. */
typedef struct ZilUsmParameters {
    char user_name[64];
    int32_t security_level;
    int32_t auth_protocol;
    int32_t priv_protocol;
    char auth_pass_phrase[64];
    char priv_pass_phrase[64];
    char context_name[512];
} ZilUsmParameters;

typedef struct ZilPrinterInfo {
    int32_t printer_status;
    uint8_t error_state[4];
} ZilPrinterInfo;

typedef struct ZilStorageInfo {
    int32_t type;
    int32_t allocation_units;
    int32_t size;
    char description[256];
} ZilStorageInfo;

typedef struct ZilDeviceInfo {
    int32_t type;
    int32_t status;
    char description[256];
} ZilDeviceInfo;

typedef struct ZilInputTrayInfo {
    int32_t type;
    int32_t dim_unit;
    int32_t media_dim_feed_declared;
    int32_t media_dim_xfeed_declared;
    int32_t media_dim_feed_chosen;
    int32_t media_dim_xfeed_chosen;
    int32_t capacity_unit;
    int32_t max_capacity;
    int32_t current_level;
    int32_t status;
    char media_name[64];
    char name[64];
    char description[256];
    char media_type[64];
    char media_color[64];
} ZilInputTrayInfo;

typedef struct ZilOutputTrayInfo {
    int32_t type;
    int32_t status;
    char name[64];
    char description[256];
} ZilOutputTrayInfo;

typedef struct ZilTonerInfo {
    int32_t supply_unit;
    int32_t max_capacity;
    int32_t level;
    char description[256];
} ZilTonerInfo;

typedef struct ZilAlertInfo {
    int32_t severity;
    int32_t group;
    int32_t group_index;
    int32_t location;
    int32_t code;
    char description[256];
} ZilAlertInfo;

typedef struct ZilDateTime {
    int16_t year;
    int16_t month;
    int16_t day;
    int16_t hour;
    int16_t minutes;
    int16_t seconds;
} ZilDateTime;

typedef struct ZilJobInfo {
    int32_t type;
    int32_t int_6_9;
    int32_t int_6_10;
    uint32_t uint_16_5;
    uint32_t uint_16_6;
    char text_6_5[256];
    char text_6_6[256];
    char text_10_7[256];
    char job_id[256];
    char text_6_3[256];
    ZilDateTime time_10_10;
    ZilDateTime time_16_4;
    ZilDateTime time_16_7;
} ZilJobInfo;

/* Callers compile against these layouts: any change breaks them. */
#define ZIL_CHECK_FIELD(type, field, offset) \
    ZIL_STATIC_ASSERT(offsetof(type, field) == (offset), #type "." #field " offset")
#define ZIL_CHECK_SIZE(type, size) ZIL_STATIC_ASSERT(sizeof(type) == (size), #type " size")

ZIL_CHECK_SIZE(ZilUsmParameters, 716);
ZIL_CHECK_FIELD(ZilUsmParameters, user_name, 0);
ZIL_CHECK_FIELD(ZilUsmParameters, security_level, 64);
ZIL_CHECK_FIELD(ZilUsmParameters, auth_protocol, 68);
ZIL_CHECK_FIELD(ZilUsmParameters, priv_protocol, 72);
ZIL_CHECK_FIELD(ZilUsmParameters, auth_pass_phrase, 76);
ZIL_CHECK_FIELD(ZilUsmParameters, priv_pass_phrase, 140);
ZIL_CHECK_FIELD(ZilUsmParameters, context_name, 204);

ZIL_CHECK_SIZE(ZilPrinterInfo, 8);
ZIL_CHECK_FIELD(ZilPrinterInfo, printer_status, 0);
ZIL_CHECK_FIELD(ZilPrinterInfo, error_state, 4);

ZIL_CHECK_SIZE(ZilStorageInfo, 268);
ZIL_CHECK_FIELD(ZilStorageInfo, type, 0);
ZIL_CHECK_FIELD(ZilStorageInfo, allocation_units, 4);
ZIL_CHECK_FIELD(ZilStorageInfo, size, 8);
ZIL_CHECK_FIELD(ZilStorageInfo, description, 12);

ZIL_CHECK_SIZE(ZilDeviceInfo, 264);
ZIL_CHECK_FIELD(ZilDeviceInfo, type, 0);
ZIL_CHECK_FIELD(ZilDeviceInfo, status, 4);
ZIL_CHECK_FIELD(ZilDeviceInfo, description, 8);

ZIL_CHECK_SIZE(ZilInputTrayInfo, 552);
ZIL_CHECK_FIELD(ZilInputTrayInfo, type, 0);
ZIL_CHECK_FIELD(ZilInputTrayInfo, dim_unit, 4);
ZIL_CHECK_FIELD(ZilInputTrayInfo, media_dim_feed_declared, 8);
ZIL_CHECK_FIELD(ZilInputTrayInfo, media_dim_xfeed_declared, 12);
ZIL_CHECK_FIELD(ZilInputTrayInfo, media_dim_feed_chosen, 16);
ZIL_CHECK_FIELD(ZilInputTrayInfo, media_dim_xfeed_chosen, 20);
ZIL_CHECK_FIELD(ZilInputTrayInfo, capacity_unit, 24);
ZIL_CHECK_FIELD(ZilInputTrayInfo, max_capacity, 28);
ZIL_CHECK_FIELD(ZilInputTrayInfo, current_level, 32);
ZIL_CHECK_FIELD(ZilInputTrayInfo, status, 36);
ZIL_CHECK_FIELD(ZilInputTrayInfo, media_name, 40);
ZIL_CHECK_FIELD(ZilInputTrayInfo, name, 104);
ZIL_CHECK_FIELD(ZilInputTrayInfo, description, 168);
ZIL_CHECK_FIELD(ZilInputTrayInfo, media_type, 424);
ZIL_CHECK_FIELD(ZilInputTrayInfo, media_color, 488);

ZIL_CHECK_SIZE(ZilOutputTrayInfo, 328);
ZIL_CHECK_FIELD(ZilOutputTrayInfo, type, 0);
ZIL_CHECK_FIELD(ZilOutputTrayInfo, status, 4);
ZIL_CHECK_FIELD(ZilOutputTrayInfo, name, 8);
ZIL_CHECK_FIELD(ZilOutputTrayInfo, description, 72);

ZIL_CHECK_SIZE(ZilTonerInfo, 268);
ZIL_CHECK_FIELD(ZilTonerInfo, supply_unit, 0);
ZIL_CHECK_FIELD(ZilTonerInfo, max_capacity, 4);
ZIL_CHECK_FIELD(ZilTonerInfo, level, 8);
ZIL_CHECK_FIELD(ZilTonerInfo, description, 12);

ZIL_CHECK_SIZE(ZilAlertInfo, 276);
ZIL_CHECK_FIELD(ZilAlertInfo, severity, 0);
ZIL_CHECK_FIELD(ZilAlertInfo, group, 4);
ZIL_CHECK_FIELD(ZilAlertInfo, group_index, 8);
ZIL_CHECK_FIELD(ZilAlertInfo, location, 12);
ZIL_CHECK_FIELD(ZilAlertInfo, code, 16);
ZIL_CHECK_FIELD(ZilAlertInfo, description, 20);

ZIL_CHECK_SIZE(ZilDateTime, 12);
ZIL_CHECK_FIELD(ZilDateTime, year, 0);
ZIL_CHECK_FIELD(ZilDateTime, month, 2);
ZIL_CHECK_FIELD(ZilDateTime, day, 4);
ZIL_CHECK_FIELD(ZilDateTime, hour, 6);
ZIL_CHECK_FIELD(ZilDateTime, minutes, 8);
ZIL_CHECK_FIELD(ZilDateTime, seconds, 10);

ZIL_CHECK_SIZE(ZilJobInfo, 1336);
ZIL_CHECK_FIELD(ZilJobInfo, type, 0);
ZIL_CHECK_FIELD(ZilJobInfo, int_6_9, 4);
ZIL_CHECK_FIELD(ZilJobInfo, int_6_10, 8);
ZIL_CHECK_FIELD(ZilJobInfo, uint_16_5, 12);
ZIL_CHECK_FIELD(ZilJobInfo, uint_16_6, 16);
ZIL_CHECK_FIELD(ZilJobInfo, text_6_5, 20);
ZIL_CHECK_FIELD(ZilJobInfo, text_6_6, 276);
ZIL_CHECK_FIELD(ZilJobInfo, text_10_7, 532);
ZIL_CHECK_FIELD(ZilJobInfo, job_id, 788);
ZIL_CHECK_FIELD(ZilJobInfo, text_6_3, 1044);
ZIL_CHECK_FIELD(ZilJobInfo, time_10_10, 1300);
ZIL_CHECK_FIELD(ZilJobInfo, time_16_4, 1312);
ZIL_CHECK_FIELD(ZilJobInfo, time_16_7, 1324);

#undef ZIL_CHECK_FIELD
#undef ZIL_CHECK_SIZE

/* Handle, communities, transports. */
ZIL_API int32_t ZIL_CALL ZilInit(CZilHandle** handle);
ZIL_API void ZIL_CALL ZilUnInit(CZilHandle* handle);
/* "CmdSetCommunityGetOption", "CmdSetCommunityFind", "CmdSetCommunityWrite". */
ZIL_API int32_t ZIL_CALL ZilCommandString(CZilHandle* handle, const char* command, const char* value);
ZIL_API int32_t ZIL_CALL ZilCommandInteger(CZilHandle* handle, const char* command, intptr_t value);
ZIL_API int16_t ZIL_CALL ZilTransportAvailable(int32_t protocol);

/* Discovery. Output buffers of ZilGetDeviceNext hold 64 bytes each. */
ZIL_API int32_t ZIL_CALL ZilFindDeviceSNMP(CZilHandle* handle, const char* destination, int32_t protocol,
                                           int32_t timeout, int32_t retries, int32_t* count);
ZIL_API int32_t ZIL_CALL ZilFindDeviceSNMPEx(CZilHandle* handle, const char* destination, int32_t protocol,
                                             int32_t version, const ZilUsmParameters* usm, int32_t timeout,
                                             int32_t retries, int32_t* count);
ZIL_API int32_t ZIL_CALL ZilFindAddFilter(CZilHandle* handle, const char* oid_prefix);
ZIL_API void ZIL_CALL ZilFindClearFilter(CZilHandle* handle);
ZIL_API void ZIL_CALL ZilFindResetPosition(CZilHandle* handle);
ZIL_API int16_t ZIL_CALL ZilGetDeviceNext(CZilHandle* handle, char* address, char* model, char* extra, char* oid);

/* Opening a device. */
ZIL_API int32_t ZIL_CALL ZilInitDevice(CZilHandle* handle, const char* address, int32_t protocol, int32_t timeout,
                                       int32_t retries);
ZIL_API int32_t ZIL_CALL ZilInitDeviceEx(CZilHandle* handle, const char* address, int32_t protocol,
                                         int32_t version, const ZilUsmParameters* usm, int32_t timeout,
                                         int32_t retries);

/* Options of the opened device. ZilGetOptionValueString writes up to 256 bytes. */
ZIL_API int16_t ZIL_CALL ZilIsSupportedOID(CZilHandle* handle, const char* oid);
ZIL_API int32_t ZIL_CALL ZilRefreshOptions(CZilHandle* handle);
ZIL_API int32_t ZIL_CALL ZilGetOptionValueBoolean(CZilHandle* handle, const char* name, uint16_t index,
                                                  int16_t* value);
ZIL_API int32_t ZIL_CALL ZilGetOptionValueInteger(CZilHandle* handle, const char* name, uint16_t index,
                                                  int32_t* value);
ZIL_API int32_t ZIL_CALL ZilGetOptionValueUInteger(CZilHandle* handle, const char* name, uint16_t index,
                                                   uint32_t* value);
ZIL_API int32_t ZIL_CALL ZilGetOptionValueString(CZilHandle* handle, const char* name, uint16_t index,
                                                 char* value);

/* Status records: a count function queries the device, a record function
 * copies record `index` of the list the last count call of its kind built. */
ZIL_API int32_t ZIL_CALL ZilGetPrinterInfo(CZilHandle* handle, ZilPrinterInfo* info);
ZIL_API int32_t ZIL_CALL ZilGetNumberOfStorageInfo(CZilHandle* handle, int32_t* count);
ZIL_API int32_t ZIL_CALL ZilGetNumberOfDeviceInfo(CZilHandle* handle, int32_t* count);
ZIL_API int32_t ZIL_CALL ZilGetNumberOfInputTrayInfo(CZilHandle* handle, int32_t* count);
ZIL_API int32_t ZIL_CALL ZilGetNumberOfOutputTrayInfo(CZilHandle* handle, int32_t* count);
ZIL_API int32_t ZIL_CALL ZilGetNumberOfTonerInfo(CZilHandle* handle, int32_t* count);
ZIL_API int32_t ZIL_CALL ZilGetNumberOfAlertInfo(CZilHandle* handle, int32_t* count);
ZIL_API int32_t ZIL_CALL ZilGetNumberOfJobInfo(CZilHandle* handle, uint32_t filter, int32_t* count);
ZIL_API int32_t ZIL_CALL ZilGetStorageInfo(CZilHandle* handle, int32_t index, ZilStorageInfo* info);
ZIL_API int32_t ZIL_CALL ZilGetDeviceInfo(CZilHandle* handle, int32_t index, ZilDeviceInfo* info);
ZIL_API int32_t ZIL_CALL ZilGetInputTrayInfo(CZilHandle* handle, int32_t index, ZilInputTrayInfo* info);
ZIL_API int32_t ZIL_CALL ZilGetOutputTrayInfo(CZilHandle* handle, int32_t index, ZilOutputTrayInfo* info);
ZIL_API int32_t ZIL_CALL ZilGetTonerInfo(CZilHandle* handle, int32_t index, ZilTonerInfo* info);
ZIL_API int32_t ZIL_CALL ZilGetAlertInfo(CZilHandle* handle, int32_t index, ZilAlertInfo* info);
ZIL_API int32_t ZIL_CALL ZilGetJobInfo(CZilHandle* handle, int32_t index, ZilJobInfo* info);
ZIL_API int32_t ZIL_CALL ZilGetCharSet(CZilHandle* handle, uint32_t which, int32_t* charset);
ZIL_API int32_t ZIL_CALL ZilCancelJob(CZilHandle* handle, const char* job_id);

#ifdef __cplusplus
}
#endif

#endif /* ZIL_H */
