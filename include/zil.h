/**
 * @file zil.h
 * @brief libzil: find network printers and read their state over SNMP.
 *
 * Plain C interface. Every function except ZilTransportAvailable() works on a
 * handle made by ZilInit() and ended by ZilUnInit(). Functions that return a
 * status answer #ZIL_OK (0) on success and a negative code on failure
 * (`ZIL_E_*`); a code not listed in the return code enumeration comes
 * unchanged from the layer that failed and is to be treated as a failure of
 * that request.
 *
 * Records are little-endian with fixed offsets and no hidden padding; every
 * text is NUL-terminated inside its field. The library copies every text and
 * record into the caller's memory: nothing it hands out has to be freed, and
 * no pointer into the library outlives the call that produced it.
 *
 * **Blocking.** Each call runs on the caller's thread and waits for the
 * printer. One SNMP exchange waits at most @p timeout milliseconds for each of
 * its (@p retries + 1) attempts, so at most (retries + 1) × timeout; a
 * negative @p retries makes one attempt. A community-based request with a
 * @p timeout of 0 or less fails at once with #ZIL_E_TIMEOUT. A request whose
 * answer would be too big is split into several exchanges. SNMPv3 adds an
 * engine-discovery exchange to a handle's first request to a printer, and
 * again when the printer's SNMPv3 engine has changed (a new engine ID, or a
 * clock that went back). Which calls make how many exchanges is said per
 * function.
 *
 * **Replies.** A reply is accepted only from the address and port that were
 * asked, with the request's SNMP version and community, as a Response; any
 * other datagram is ignored and the call keeps waiting until its time-out.
 *
 * **Threads.** The library starts no thread. A handle is used by one thread
 * at a time: calls on the same handle must not overlap (nothing in a handle
 * is locked). Different handles may be used on different threads at once,
 * and their calls wait for their printers at the same time, SNMPv3 included:
 * a call never waits for another handle's printer. Process-wide and shared
 * by all handles are only the SNMP request-id counter, the address service
 * and socket library (loaded on first use and kept until the process ends)
 * and the SNMPv3 message engine (Net-SNMP). The engine builds and checks one
 * SNMPv3 message at a time under a lock of its own, held while it works on a
 * message and never while a call waits for a datagram. What a handle learns
 * of a printer's SNMPv3 engine (its ID, its clock, the keys made for it)
 * stays with that handle; between messages the engine keeps only the clock
 * of the last printer it worked for, which serves a later message only when
 * that message's handle holds the very same clock (any other message finds
 * it gone). All of them are safe to share.
 */
#ifndef ZIL_H
#define ZIL_H

#include <stddef.h>
#include <stdint.h>

/**
 * @defgroup zil_version Version
 * @brief The library's version, known when compiling against it.
 *
 * The build takes its version from these macros: the shared library's
 * SOVERSION is the major version, and zil.dll and zil.exe carry the same
 * numbers in their version resource. The major version changes when a
 * release breaks the interface or a record layout, the minor version when
 * one adds to it, the patch version for fixes only.
 * @{
 */
/** @brief Major version. */
#define ZIL_VERSION_MAJOR 0
/** @brief Minor version. */
#define ZIL_VERSION_MINOR 1
/** @brief Patch version. */
#define ZIL_VERSION_PATCH 0
/** @brief The version as text, "MAJOR.MINOR.PATCH". */
#define ZIL_VERSION_STRING "0.1.0"
/** @} */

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
/**
 * @brief Library handle, opaque to callers.
 *
 * Made by ZilInit(), ended by ZilUnInit(). It owns everything the library
 * keeps between calls: the three communities, the discovery filters and the
 * last discovery result, the SNMP version and SNMPv3 parameters of the last
 * discovery or opening, and, from ZilInitDevice() or ZilInitDeviceEx() on,
 * the opened device with its options and the record lists of the last count
 * calls. Use one handle per thread.
 */
typedef struct CZilHandle CZilHandle;
#endif

/**
 * @brief Return codes of the functions that return a status.
 *
 * Every failure leaves the handle usable. Codes not listed here come
 * unchanged from a lower layer; treat them as a failure of that request.
 */
enum {
    ZIL_OK = 0, /**< Success. */
    /** ZilRefreshOptions(): the controller version text of the printer does
     *  not have the form "Printer Controller vN.N.N - Processor"; the options
     *  read before it are kept. Any function also answers -1 for an
     *  unexpected internal failure (such as a socket setting the system
     *  refused), and for an address text the system's resolver cannot read
     *  (where it offers IPv6; #ZIL_E_NOT_AVAILABLE otherwise). */
    ZIL_E_VERSION_FORMAT = -1,
    /** Invalid argument: a required pointer is null; a protocol, job filter
     *  or selector is out of range; an address text names another transport
     *  than the protocol argument, or does not fit its 64-byte field; a
     *  community does not fit its 256-byte field; or the opened printer is
     *  not of the supported model. Fix the call; repeating it will not help. */
    ZIL_E_INVALID_ARG = -2,
    /** Out of memory, or the address service could not be made. The handle
     *  stays usable; the call may be repeated later. */
    ZIL_E_NO_MEMORY = -3,
    /** Unknown command or option name; no integer command exists; no
     *  unsigned option exists; discovery over #ZIL_PROTOCOL_OTHER. */
    ZIL_E_NOT_SUPPORTED = -5,
    /** The printer's reply lacked the value asked for; a SET was refused
     *  (noSuchName or noAccess: usually a wrong write community); an address
     *  text of no known transport; or a table walk passed 65,536 rows or
     *  600 seconds (its list is then empty). */
    ZIL_E_NOT_AVAILABLE = -7,
    /** No device is open on this handle: call ZilInitDevice() or
     *  ZilInitDeviceEx() first (and check its result). */
    ZIL_E_NO_DEVICE = -8,
    ZIL_E_LOAD_FAILED = -10, /**< The socket library cannot be loaded: no networking on this machine. */
    /** Record or option index out of range: outside 0 to count − 1 of the
     *  last count call of its kind, or before any count call. */
    ZIL_E_INDEX_RANGE = -11,
    ZIL_E_SOCKET_CREATE = -201, /**< A datagram socket could not be created (no such transport on this machine, or out of descriptors). */
    ZIL_E_SOCKET_BIND = -202,   /**< The datagram socket could not be bound to a local port. */
    /** No acceptable reply within the time-out and retries: the printer is
     *  off, unreachable, not speaking SNMP, or the community or SNMPv3 user
     *  is wrong (most agents do not answer those at all). */
    ZIL_E_TIMEOUT = -203,
    /** Receiving failed, or the printer's own reply was larger than 2048
     *  bytes. */
    ZIL_E_RECEIVE = -204,
    ZIL_E_SEND = -205,          /**< Sending failed, for example no route to the address. */
    ZIL_E_CANNOT_SPLIT = -212,  /**< The request is too big for the printer and cannot be split further. */
    /** SNMPv3 failed: unknown user, wrong pass phrase, unsupported security
     *  level or protocol on the printer, or an SNMPv3 engine error. */
    ZIL_E_SNMPV3 = -214,
    ZIL_E_DECODE = -250,        /**< The printer's reply could not be decoded. */
    ZIL_E_INDEX_ARC = -401      /**< A table index arc above 255 where a byte was expected (a job identifier). */
};

/**
 * @brief Protocol numbers of the @p protocol arguments.
 *
 * Any other value (0 and 4 included) is refused with #ZIL_E_INVALID_ARG.
 * Printers are reached on port 161 over UDP and on socket 36879 over IPX.
 */
enum {
    ZIL_PROTOCOL_UDP = 1,   /**< UDP over IPv4; addresses like "192.0.2.10". */
    ZIL_PROTOCOL_IPX = 2,   /**< IPX; discovery needs an explicit IPX destination. */
    /** Accepted by the argument check, served by no transport: discovery
     *  answers #ZIL_E_NOT_SUPPORTED, opening #ZIL_E_INVALID_ARG,
     *  ZilTransportAvailable() 0. */
    ZIL_PROTOCOL_OTHER = 3,
    ZIL_PROTOCOL_UDP6 = 5   /**< UDP over IPv6; addresses like "2001:db8::10". */
};

/**
 * @brief SNMP versions of the @p version argument of the "Ex" functions.
 *
 * Any other value gives community-based SNMPv1 requests, like #ZIL_SNMP_V1.
 */
enum {
    ZIL_SNMP_V1 = 0,  /**< Community-based SNMPv1. */
    ZIL_SNMP_V2C = 1, /**< Accepted; the requests are sent as SNMPv1 all the same. */
    ZIL_SNMP_V3 = 2   /**< SNMPv3 with the User-based Security Model, parameters from ::ZilUsmParameters. */
};

/** @brief Security levels of ZilUsmParameters::security_level; any other value keeps the library's default. */
enum {
    ZIL_USM_NO_AUTH_NO_PRIV = 0, /**< Neither authentication nor privacy. */
    ZIL_USM_AUTH_NO_PRIV = 1,    /**< Authentication, no privacy. */
    ZIL_USM_AUTH_PRIV = 2        /**< Authentication and privacy (encryption). */
};
/** @brief Authentication protocols of ZilUsmParameters::auth_protocol; any other value keeps the default. */
enum {
    ZIL_USM_AUTH_NONE = 0, /**< None. */
    ZIL_USM_AUTH_MD5 = 1,  /**< HMAC-MD5-96. */
    ZIL_USM_AUTH_SHA = 2   /**< HMAC-SHA-96. */
};
/** @brief Privacy protocols of ZilUsmParameters::priv_protocol; any other value keeps the default. */
enum {
    ZIL_USM_PRIV_NONE = 0, /**< None. */
    ZIL_USM_PRIV_DES = 1,  /**< CBC-DES. */
    ZIL_USM_PRIV_AES = 2   /**< CFB128-AES-128. */
};

/** @brief Job filters of ZilGetNumberOfJobInfo(); any other value is refused with #ZIL_E_INVALID_ARG. */
enum {
    ZIL_JOBS_ALL = 0,    /**< Every job. */
    ZIL_JOBS_NOT_17 = 1, /**< Jobs whose ZilJobInfo::int_6_9 is not 17: the jobs still active. */
    ZIL_JOBS_17 = 2      /**< Jobs whose ZilJobInfo::int_6_9 is 17: the finished jobs. */
};
/** @brief Selectors of ZilGetCharSet(); any other value is refused with #ZIL_E_INVALID_ARG. */
enum {
    ZIL_CHARSET_PRINTER = 0, /**< Character set of the Printer MIB texts (current localization). */
    ZIL_CHARSET_JOBS = 1     /**< Character set of the vendor job texts. */
};

/**
 * @brief SNMPv3 parameters of ZilFindDeviceSNMPEx() and ZilInitDeviceEx(): 716 bytes.
 *
 * Zero-fill the record, then set what you need. Each call that takes it starts
 * from the library's defaults (set when the library was built) and replaces a
 * default only with a non-empty text or a code 0, 1 or 2; so an empty text or
 * an out-of-range code keeps the default. Texts must be NUL-terminated inside
 * their fields. The library copies the record; the caller may reuse it at
 * once. The values apply from that call until the next discovery or opening
 * on the same handle, and a later discovery also changes the user name, pass
 * phrases and context name that the opened device's requests use.
 */
typedef struct ZilUsmParameters {
    char user_name[64];        /**< Security (user) name, at most 63 bytes; empty: the default. */
    int32_t security_level;    /**< ZIL_USM_NO_AUTH_NO_PRIV, ZIL_USM_AUTH_NO_PRIV or ZIL_USM_AUTH_PRIV; other: the default. */
    int32_t auth_protocol;     /**< ZIL_USM_AUTH_NONE, ZIL_USM_AUTH_MD5 or ZIL_USM_AUTH_SHA; other: the default. */
    int32_t priv_protocol;     /**< ZIL_USM_PRIV_NONE, ZIL_USM_PRIV_DES or ZIL_USM_PRIV_AES; other: the default. */
    char auth_pass_phrase[64]; /**< Authentication pass phrase (at least 8 bytes for the printer to accept it); empty: the default. */
    char priv_pass_phrase[64]; /**< Privacy pass phrase (at least 8 bytes); empty: the default. */
    char context_name[512];    /**< SNMPv3 context name; empty: the default (empty). */
} ZilUsmParameters;

/**
 * @brief Printer status and detected errors (ZilGetPrinterInfo()): 8 bytes.
 *
 * From the last row of the printer's hrPrinterTable; both fields are 0 when
 * the table has no row.
 */
typedef struct ZilPrinterInfo {
    /** hrPrinterStatus: 1 other, 2 unknown, 3 idle, 4 printing, 5 warming
     *  up; -1 when the printer gave no integer. */
    int32_t printer_status;
    /** hrPrinterDetectedErrorState, bytes in the order received, missing
     *  bytes 0. Byte 0: 0x80 low paper, 0x40 no paper, 0x20 low toner, 0x10
     *  no toner, 0x08 door open, 0x04 jammed, 0x02 offline, 0x01 service
     *  requested. Byte 1: 0x80 input tray missing, 0x40 output tray missing,
     *  0x20 marker supply missing, 0x10 output near full, 0x08 output full,
     *  0x04 input tray empty, 0x02 overdue preventive maintenance. */
    uint8_t error_state[4];
} ZilPrinterInfo;

/**
 * @brief One storage area of the printer (hrStorageTable row): 268 bytes.
 *
 * In all records, an integer field is -1 when the printer's cell is missing
 * or not an integer, and a text field is empty when the cell is missing;
 * texts are cut at their first zero byte and at the field's size.
 */
typedef struct ZilStorageInfo {
    /** hrStorageType as a code: 1 other, 2 RAM, 3 virtual memory, 4 fixed
     *  disk, 5 removable disk, 6 floppy disk, 7 compact disc, 8 RAM disk;
     *  0 for any other type. */
    int32_t type;
    int32_t allocation_units; /**< hrStorageAllocationUnits: size of one unit in bytes. */
    int32_t size;             /**< hrStorageSize: size in allocation units. */
    char description[256];    /**< hrStorageDescr. */
} ZilStorageInfo;

/** @brief One host-resources device of the printer (hrDeviceTable row): 264 bytes. */
typedef struct ZilDeviceInfo {
    /** hrDeviceType as a code: the last arc of a known type, that is 1 to 6
     *  and 10 to 21 of the standard types (5 printer, 6 disk storage, ...) and
     *  101 to 109, 151 to 154 and 201 to 207 of the vendor's types; 0 for any
     *  other type (7, 8 and 9 included). */
    int32_t type;
    /** hrDeviceStatus: 1 unknown, 2 running, 3 warning, 4 testing, 5 down. */
    int32_t status;
    char description[256]; /**< hrDeviceDescr. */
} ZilDeviceInfo;

/**
 * @brief One input tray (prtInputTable row): 552 bytes.
 *
 * The dimensions and capacities may hold the Printer MIB's special values:
 * -1 other (for a dimension or capacity: the tray places no restriction),
 * -2 unknown, and for current_level also -3: at least one unit remains.
 */
typedef struct ZilInputTrayInfo {
    /** prtInputType: 1 other, 2 unknown, 3 removable tray, 4 fixed tray,
     *  5 manual feed, 6 continuous roll, 7 continuous fan-fold. */
    int32_t type;
    /** prtInputDimUnit: unit of the four dimensions, 3 ten-thousandths of
     *  an inch, 4 micrometres. */
    int32_t dim_unit;
    int32_t media_dim_feed_declared;  /**< prtInputMediaDimFeedDirDeclared, in dim_unit; -1, -2 special. */
    int32_t media_dim_xfeed_declared; /**< prtInputMediaDimXFeedDirDeclared, in dim_unit; -1, -2 special. */
    int32_t media_dim_feed_chosen;    /**< prtInputMediaDimFeedDirChosen, in dim_unit; -1, -2 special. */
    int32_t media_dim_xfeed_chosen;   /**< prtInputMediaDimXFeedDirChosen, in dim_unit; -1, -2 special. */
    /** prtInputCapacityUnit: unit of the capacity and level, for example 8
     *  sheets, 3 ten-thousandths of an inch, 4 micrometres. */
    int32_t capacity_unit;
    int32_t max_capacity;  /**< prtInputMaxCapacity, in capacity_unit; -1 no restriction, -2 unknown. */
    int32_t current_level; /**< prtInputCurrentLevel, in capacity_unit; -1 no restriction, -2 unknown, -3 some remain. */
    /** prtInputStatus: sub-unit status. The low three bits: 0 available
     *  and idle, 2 standby, 4 active, 6 busy, 1 unavailable on request, 3
     *  broken, 5 unknown; added to them 8 non-critical alert, 16 critical
     *  alert, 32 off-line, 64 transitioning. */
    int32_t status;
    char media_name[64];   /**< prtInputMediaName. */
    char name[64];         /**< prtInputName. */
    char description[256]; /**< prtInputDescription. */
    char media_type[64];   /**< prtInputMediaType, for example "stationery". */
    char media_color[64];  /**< prtInputMediaColor, for example "white". */
} ZilInputTrayInfo;

/** @brief One output tray (prtOutputTable row): 328 bytes. */
typedef struct ZilOutputTrayInfo {
    /** prtOutputType: 1 other, 2 unknown, 3 removable bin, 4 fixed bin,
     *  5 continuous roll, 6 mailbox, 7 continuous fan-fold. */
    int32_t type;
    int32_t status;        /**< prtOutputStatus: sub-unit status bits, as ZilInputTrayInfo::status. */
    char name[64];         /**< prtOutputName. */
    char description[256]; /**< prtOutputDescription. */
} ZilOutputTrayInfo;

/**
 * @brief One toner supply (prtMarkerSuppliesTable row of supply type toner): 268 bytes.
 *
 * Only supplies of type 3 (toner) are listed; waste toner, drums and others
 * are left out. The fill ratio is level / max_capacity when both are 0 or
 * more and max_capacity is above 0.
 */
typedef struct ZilTonerInfo {
    /** prtMarkerSuppliesSupplyUnit: unit of the two numbers, for example
     *  19 percent, 7 impressions, 13 tenths of grams, 3 ten-thousandths of an
     *  inch. */
    int32_t supply_unit;
    /** prtMarkerSuppliesMaxCapacity, in supply_unit; -1 no restriction, -2
     *  unknown. */
    int32_t max_capacity;
    /** prtMarkerSuppliesLevel, in supply_unit; -1 no restriction, -2
     *  unknown, -3 some remains (the printer cannot say how much). */
    int32_t level;
    char description[256]; /**< prtMarkerSuppliesDescription, for example "Black Toner Cartridge". */
} ZilTonerInfo;

/** @brief One active alert of the printer (prtAlertTable row): 276 bytes. */
typedef struct ZilAlertInfo {
    /** prtAlertSeverityLevel: 1 other, 3 critical, 4 warning, 5 warning
     *  that clears itself. */
    int32_t severity;
    /** prtAlertGroup: the sub-unit concerned, for example 5 general printer,
     *  8 input, 9 output, 11 marker supplies, 13 media path; -1 other. */
    int32_t group;
    /** prtAlertGroupIndex: row of that sub-unit's table (1-based), -1 when
     *  none applies. */
    int32_t group_index;
    int32_t location; /**< prtAlertLocation: vendor location code; -2 unknown. */
    /** prtAlertCode: what happened, for example 1 other, 2 unknown, 3 cover
     *  open, 8 jam, 808 input media empty, 1101 toner empty. */
    int32_t code;
    char description[256]; /**< prtAlertDescription. */
} ZilAlertInfo;

/**
 * @brief A date and time of a job: 12 bytes.
 *
 * Decoded from the printer's DateAndTime value in the printer's local time;
 * its deci-seconds and time zone are not kept. All fields 0 when the printer
 * gave no value.
 */
typedef struct ZilDateTime {
    int16_t year;    /**< Year, for example 2008. */
    int16_t month;   /**< Month, 1 to 12. */
    int16_t day;     /**< Day of the month, 1 to 31. */
    int16_t hour;    /**< Hour, 0 to 23. */
    int16_t minutes; /**< Minutes, 0 to 59. */
    int16_t seconds; /**< Seconds, 0 to 60. */
} ZilDateTime;

/**
 * @brief One job of the printer (vendor job tables): 1336 bytes.
 *
 * The fields are named after the vendor's job table columns they come from,
 * under 1.3.6.1.4.1.253.8.59: `_6_9` is column 1.3.6.1.4.1.253.8.59.6.1.1.9,
 * `_16_5` column .59.16.1.1.5, and so on. Texts named `text_*` other than
 * text_6_3 are looked up in the printer's string table in the job character
 * set (ZilGetCharSet() with #ZIL_CHARSET_JOBS) and copied as the printer sent
 * them.
 */
typedef struct ZilJobInfo {
    /** Job type code 1 to 12 (the last arc of the vendor's job type OID
     *  1.3.6.1.4.1.253.8.58.2.N); 0 for any other value. */
    int32_t type;
    int32_t int_6_9;   /**< Job state; 17 marks a finished job (see ZIL_JOBS_17). */
    int32_t int_6_10;   /**< Column .59.6.1.1.10. */
    uint32_t uint_16_5; /**< Column .59.16.1.1.5. */
    uint32_t uint_16_6; /**< Column .59.16.1.1.6. */
    char text_6_5[256];  /**< String-table text named by column .59.6.1.1.5. */
    char text_6_6[256];  /**< String-table text named by column .59.6.1.1.6. */
    char text_10_7[256]; /**< String-table text named by column .59.10.1.1.7. */
    /** Job identifier, at most 8 bytes of the row's index; pass it to
     *  ZilCancelJob() unchanged. It may hold bytes that are not printable. */
    char job_id[256];
    char text_6_3[256];      /**< Column .59.6.1.1.3, as the printer sent it. */
    ZilDateTime time_10_10;  /**< Column .59.10.1.1.10. */
    ZilDateTime time_16_4;   /**< Column .59.16.1.1.4. */
    ZilDateTime time_16_7;   /**< Column .59.16.1.1.7. */
} ZilJobInfo;

/** @cond ZIL_INTERNAL */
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
/** @endcond */

/**
 * @defgroup zil_handle Handle, communities and transports
 * @brief Life cycle of a library handle and its settings.
 * @{
 */

/**
 * @brief Makes a library handle.
 *
 * The handle starts with no device open, no discovery result, no filters and
 * empty communities (reads and discovery then use "public", writes
 * "private"). Sends nothing; does not block.
 *
 * @param[out] handle Receives the new handle; written only on success.
 * @return #ZIL_OK; #ZIL_E_INVALID_ARG when @p handle is null;
 *         #ZIL_E_NO_MEMORY when memory ran out (no handle is made).
 *
 * The caller owns the handle until it passes it to ZilUnInit(). Use it from
 * one thread at a time; make one handle per thread to work in parallel.
 */
ZIL_API int32_t ZIL_CALL ZilInit(CZilHandle** handle);

/**
 * @brief Ends a handle and everything it owns.
 *
 * Closes the opened device, drops the discovery result and the record lists
 * and frees the handle. Nothing is sent. The handle must not be used
 * afterwards, and no other call on it may be running.
 *
 * @param handle Handle from ZilInit(); null does nothing.
 */
ZIL_API void ZIL_CALL ZilUnInit(CZilHandle* handle);

/**
 * @brief Sets one of the handle's SNMP communities.
 *
 * Commands, compared exactly (case matters):
 * - "CmdSetCommunityGetOption": community of every read from the device
 *   opened next (options and records); default "public".
 * - "CmdSetCommunityFind": community of the discoveries that follow; default
 *   "public".
 * - "CmdSetCommunityWrite": community of ZilCancelJob() on the device opened
 *   next; default "private".
 *
 * A community is read when it is needed: by each discovery, and by each
 * opening, which copies the read and write communities for that device. So
 * set the communities before ZilInitDevice(). An empty @p value makes the
 * next opening use the default again; discovery keeps the last non-empty
 * find community it was given. Sends nothing; does not block.
 *
 * @param handle  Handle from ZilInit().
 * @param command One of the three command names above.
 * @param value   The community, at most 255 bytes; copied.
 * @return #ZIL_OK; #ZIL_E_INVALID_ARG when an argument is null or @p value
 *         is longer than 255 bytes; #ZIL_E_NOT_SUPPORTED for another
 *         command.
 */
ZIL_API int32_t ZIL_CALL ZilCommandString(CZilHandle* handle, const char* command, const char* value);

/**
 * @brief Integer commands: none exist.
 *
 * Kept for callers that probe for them. The command text is not examined.
 *
 * @param handle  Handle from ZilInit().
 * @param command Not used.
 * @param value   Any non-zero value.
 * @return #ZIL_E_INVALID_ARG when @p handle is null or @p value is 0;
 *         otherwise #ZIL_E_NOT_SUPPORTED.
 */
ZIL_API int32_t ZIL_CALL ZilCommandInteger(CZilHandle* handle, const char* command, intptr_t value);

/**
 * @brief Tells whether a transport can be used on this machine.
 *
 * Needs no handle. The first call may load the system's socket library; it
 * sends nothing and does not wait for the network.
 *
 * @param protocol #ZIL_PROTOCOL_UDP, #ZIL_PROTOCOL_IPX or
 *                 #ZIL_PROTOCOL_UDP6.
 * @return 1 when the transport is usable, 0 when it is not, for
 *         #ZIL_PROTOCOL_OTHER, for any other value and on any failure.
 */
ZIL_API int16_t ZIL_CALL ZilTransportAvailable(int32_t protocol);

/** @} */

/**
 * @defgroup zil_discovery Discovery
 * @brief Finding the supported printers on a network segment.
 *
 * A discovery sends one SNMP GET of sysObjectID to a broadcast or multicast
 * address (or to one printer), keeps the printers of the supported family
 * that answer and pass the handle's filters, and hands them out one by one
 * with ZilGetDeviceNext(). See examples/discover_toner.c.
 * @{
 */

/**
 * @brief Finds the supported printers, community-based (SNMPv1).
 *
 * Same as ZilFindDeviceSNMPEx() with #ZIL_SNMP_V1 and an all-zero
 * ::ZilUsmParameters record.
 */
ZIL_API int32_t ZIL_CALL ZilFindDeviceSNMP(CZilHandle* handle, const char* destination, int32_t protocol,
                                           int32_t timeout, int32_t retries, int32_t* count);

/**
 * @brief Finds the supported printers.
 *
 * Sends a GET of sysObjectID to @p destination and collects the answers.
 * Every answering printer of the supported family ("Lumaset X5120") whose
 * sysObjectID starts with one of the handle's filters (ZilFindAddFilter(); no
 * filter keeps all) is kept, one entry per address (its first answer); the
 * others are dropped. Answers that cannot be decoded or are larger than
 * 2048 bytes are ignored. The result replaces the previous one and is read
 * with ZilGetDeviceNext(), from the position 0.
 *
 * **Blocking:** community-based discovery always listens for the whole
 * (@p retries + 1) × @p timeout milliseconds, sending the request again at
 * the start of each period, however many printers answer. With a negative
 * @p retries nothing is sent and the result is empty; with a @p timeout of 0
 * or less the request is sent once and nothing is waited for. SNMPv3
 * discovery first listens that long for the printers' SNMPv3 engines, then
 * asks each engine that answered, each exchange bounded by (retries + 1) ×
 * timeout.
 *
 * @param handle      Handle from ZilInit().
 * @param destination Where to send: a broadcast address, a multicast group,
 *                    or one printer's address, as text of @p protocol's
 *                    form. Null: "255.255.255.255" for
 *                    #ZIL_PROTOCOL_UDP, "ff02::1" (all nodes on the link)
 *                    for #ZIL_PROTOCOL_UDP6; #ZIL_PROTOCOL_IPX has no
 *                    default.
 * @param protocol    #ZIL_PROTOCOL_UDP, #ZIL_PROTOCOL_IPX or
 *                    #ZIL_PROTOCOL_UDP6.
 * @param version     #ZIL_SNMP_V3 for SNMPv3 with @p usm; any other value
 *                    community-based, with the find community
 *                    (ZilCommandString()).
 * @param usm         SNMPv3 parameters (see ::ZilUsmParameters); copied;
 *                    must not be null even when not used.
 * @param timeout     Listening time of each attempt, in milliseconds.
 * @param retries     Further attempts after the first.
 * @param[out] count  Number of printers kept; 0 when none answered.
 * @return #ZIL_OK, also when no printer answered;
 *         #ZIL_E_INVALID_ARG for a null @p handle, @p count or @p usm, an
 *         unknown @p protocol, a @p destination of another protocol (also
 *         #ZIL_PROTOCOL_IPX without a destination);
 *         #ZIL_E_NOT_SUPPORTED for #ZIL_PROTOCOL_OTHER, whatever the
 *         destination; for a destination text of no known form
 *         #ZIL_E_VERSION_FORMAT where the system offers IPv6,
 *         #ZIL_E_NOT_AVAILABLE otherwise; #ZIL_E_NO_MEMORY; socket failures (#ZIL_E_SOCKET_CREATE,
 *         #ZIL_E_SOCKET_BIND, #ZIL_E_SEND, #ZIL_E_RECEIVE); #ZIL_E_SNMPV3.
 *
 * A call refused for its arguments (#ZIL_E_INVALID_ARG for null pointers or
 * an unknown protocol, #ZIL_E_NOT_SUPPORTED) leaves the previous result
 * readable; any other failure leaves no result (ZilGetDeviceNext() answers
 * 0). The handle keeps the result until the next discovery or ZilUnInit().
 * The SNMP version and SNMPv3 parameters given here do not change what an
 * open printer is asked with: it keeps the credentials of its opening until
 * it is opened again or the handle ends.
 */
ZIL_API int32_t ZIL_CALL ZilFindDeviceSNMPEx(CZilHandle* handle, const char* destination, int32_t protocol,
                                             int32_t version, const ZilUsmParameters* usm, int32_t timeout,
                                             int32_t retries, int32_t* count);

/**
 * @brief Adds a sysObjectID filter for the discoveries that follow.
 *
 * A printer is then kept only when its sysObjectID text starts with one of
 * the filters (plain text comparison, so "1.3.6.1.4.1.297.1" also matches
 * "1.3.6.1.4.1.297.12..."). Up to 50 filters; further ones are ignored. The
 * filters stay until ZilFindClearFilter(). Sends nothing.
 *
 * @param handle     Handle from ZilInit().
 * @param oid_prefix Dotted OID text, at most 63 bytes; copied.
 * @return #ZIL_OK, also when 50 filters are already set;
 *         #ZIL_E_INVALID_ARG when an argument is null or the text is longer
 *         than 63 bytes.
 */
ZIL_API int32_t ZIL_CALL ZilFindAddFilter(CZilHandle* handle, const char* oid_prefix);

/**
 * @brief Removes every discovery filter.
 * @param handle Handle from ZilInit(); null does nothing.
 */
ZIL_API void ZIL_CALL ZilFindClearFilter(CZilHandle* handle);

/**
 * @brief Goes back to the first printer of the last discovery result.
 *
 * Nothing happens when the handle has no result.
 * @param handle Handle from ZilInit(); null does nothing.
 */
ZIL_API void ZIL_CALL ZilFindResetPosition(CZilHandle* handle);

/**
 * @brief Reads the next printer of the last discovery result.
 *
 * The printers come from the last one kept to the first; the call moves the
 * read position on by one. Sends nothing.
 *
 * @param handle       Handle from ZilInit().
 * @param[out] address Address text of the printer, ready for ZilInitDevice();
 *                     64 bytes.
 * @param[out] model   Model name, "Lumaset X5120"; 64 bytes.
 * @param[out] extra   Always the empty text; 64 bytes.
 * @param[out] oid     The printer's sysObjectID text; 64 bytes.
 * @return 1 when a printer was copied into the four buffers; 0 when there is
 *         none left, no result (no discovery yet, or the last one failed), or
 *         any argument is null. The buffers are written only when 1.
 */
ZIL_API int16_t ZIL_CALL ZilGetDeviceNext(CZilHandle* handle, char* address, char* model, char* extra, char* oid);

/** @} */

/**
 * @defgroup zil_device Opening a printer
 * @brief Opening one printer by address; the other device functions need it.
 * @{
 */

/**
 * @brief Opens a printer, community-based (SNMPv1).
 *
 * Same as ZilInitDeviceEx() with #ZIL_SNMP_V1 and an all-zero
 * ::ZilUsmParameters record.
 */
ZIL_API int32_t ZIL_CALL ZilInitDevice(CZilHandle* handle, const char* address, int32_t protocol, int32_t timeout,
                                       int32_t retries);

/**
 * @brief Opens a printer: checks that it is of the supported model.
 *
 * Closes the device opened before on this handle (its record lists and
 * options are gone), then reads the printer's sysObjectID with one GET and
 * accepts only the supported family (sysObjectID
 * 1.3.6.1.4.1.297.1.11.93.1.38.4.1 or below it). The read and write
 * communities set with ZilCommandString() at this moment, @p timeout and
 * @p retries are kept for every later request to this printer.
 *
 * **Blocking:** one exchange, at most (@p retries + 1) × @p timeout
 * milliseconds (twice that with SNMPv3, which first discovers the printer's
 * engine).
 *
 * @param handle   Handle from ZilInit().
 * @param address  The printer's address text: "192.0.2.10" for
 *                 #ZIL_PROTOCOL_UDP, "2001:db8::10" for #ZIL_PROTOCOL_UDP6,
 *                 an IPX address for #ZIL_PROTOCOL_IPX; at most 63 bytes;
 *                 copied. Port 161 (UDP) or socket 36879 (IPX) is used.
 * @param protocol #ZIL_PROTOCOL_UDP, #ZIL_PROTOCOL_IPX or #ZIL_PROTOCOL_UDP6.
 * @param version  #ZIL_SNMP_V3 for SNMPv3 with @p usm; any other value
 *                 community-based.
 * @param usm      SNMPv3 parameters (see ::ZilUsmParameters); copied; must
 *                 not be null even when not used.
 * @param timeout  Wait of each attempt, in milliseconds, for this request
 *                 and every later one to this printer.
 * @param retries  Further attempts after the first, likewise.
 * @return #ZIL_OK when the printer is open;
 *         #ZIL_E_INVALID_ARG for a null argument, an unknown protocol or
 *         #ZIL_PROTOCOL_OTHER, an address of another protocol or longer than
 *         63 bytes, or a printer of another model;
 *         for an address text of no known form #ZIL_E_VERSION_FORMAT where
 *         the system offers IPv6, #ZIL_E_NOT_AVAILABLE otherwise;
 *         #ZIL_E_TIMEOUT when the printer did not answer (check the address,
 *         the community or the SNMPv3 user); #ZIL_E_SNMPV3; socket failures;
 *         #ZIL_E_NO_MEMORY.
 *
 * A call refused for a null pointer or an unknown protocol changes nothing.
 * After any other failure the handle has no open printer: the record
 * functions answer #ZIL_E_NO_DEVICE. The option functions then still answer from the printer
 * named in the failed call (all options zero until ZilRefreshOptions(), which
 * reads that printer), and ZilIsSupportedOID() answers for the sysObjectID
 * read, if one was. The handle keeps the open printer until the next opening
 * or ZilUnInit().
 */
ZIL_API int32_t ZIL_CALL ZilInitDeviceEx(CZilHandle* handle, const char* address, int32_t protocol,
                                         int32_t version, const ZilUsmParameters* usm, int32_t timeout,
                                         int32_t retries);

/** @} */

/**
 * @defgroup zil_options Named options
 * @brief Options of the opened printer, read in one block by ZilRefreshOptions().
 *
 * Option values are zero or empty until ZilRefreshOptions() has read them,
 * and keep the values of the last refresh afterwards: the getters send
 * nothing. Names are compared exactly (case matters). "Indexed" options
 * describe one input tray: @p index 0 is the first tray walked, up to
 * "NumberOfInputTray" − 1 (at most 20 trays are kept).
 *
 * Integer options (ZilGetOptionValueInteger()):
 * | name | indexed | value |
 * |---|---|---|
 * | "MemorySizeInKByte" | no | hrMemorySize, KiB |
 * | "MemorySizeInMByte" | no | the same in MiB, rounded down |
 * | "NumberOfInputTray" | no | input trays kept, 0 to 20 |
 * | "InputTrayIndex" | yes | the tray's 1-based position in the walk |
 * | "InputTrayType" | yes | prtInputType (see ZilInputTrayInfo::type) |
 * | "InputTrayMaxCapacityInSheets" | yes | maximum in sheets; -1 when the tray does not count sheets |
 * | "InputTrayCurrentLevelInPercent" | yes | fill level 0 to 100, rounded; -1 when not known |
 * | "InputTrayMediaSize" | yes | medium size code of the chosen dimensions (for example 1 letter, 25 A4); 10000 when not recognised |
 * | "InputTrayMediaDirection" | yes | 3 fed along the long edge, 2 along the short edge, 1 not recognised |
 * | "InputTrayMediaDimFeedDirChosen" | yes | prtInputMediaDimFeedDirChosen |
 * | "InputTrayMediaDimXFeedDirChosen" | yes | prtInputMediaDimXFeedDirChosen |
 * | "PrinterRomVersionMajor", "PrinterRomVersionMinor", "PrinterRomVersionRevision" | no | the three numbers of "Printer Controller vN.N.N - Processor" |
 * | "PaperSizeGroupSetting", "PaperSize8KSetting", "PrintLimitedColorSetting", "UserPromptSetting", "MinPasswordLength" | no | vendor settings; 0 when the printer has none |
 *
 * Text options (ZilGetOptionValueString()): "PrinterRomVersion" (the
 * controller's hrDeviceDescr), "SysName", "NetWareSAPUnitName", and indexed
 * "InputTrayName", "InputTrayDescription", "InputTrayMediaType".
 *
 * Boolean options (ZilGetOptionValueBoolean()): "Scanner", "Copier",
 * "HardDisk", "InTrayEx1", "InTrayEx3" (the printer lists host-resources
 * device 102, 103, 11, 110, 111), "DuplexModule" (a duplex media path),
 * "InTrayMSI" (a manual-feed input tray).
 *
 * No unsigned option exists. See examples/read_options.cpp for the same
 * options through the option classes of zil_options.h.
 * @{
 */

/**
 * @brief Tells whether the opened printer's sysObjectID starts with @p oid.
 *
 * Compares with the sysObjectID that the last ZilInitDevice() or
 * ZilInitDeviceEx() read, as plain text. Sends nothing.
 *
 * @param handle Handle from ZilInit().
 * @param oid    Dotted OID text; null or empty answers 1.
 * @return 1 when the sysObjectID starts with @p oid; 0 when it does not or
 *         no device was ever opened on the handle; -2 (#ZIL_E_INVALID_ARG)
 *         when @p handle is null.
 */
ZIL_API int16_t ZIL_CALL ZilIsSupportedOID(CZilHandle* handle, const char* oid);

/**
 * @brief Reads every named option of the opened printer again.
 *
 * Clears the option block, then reads in this order, stopping at the first
 * failure: sysName, the host-resources device table, the input tray table,
 * the output tray table, the memory size, the media path table, the NetWare
 * name, the vendor settings. The values read before a failure are kept, the
 * rest stay zero or empty.
 *
 * **Blocking:** four GETs and four table walks. Each exchange takes at most
 * (retries + 1) × timeout of the opening, a walk one exchange per row plus
 * one (at most 65,536 rows or 600 seconds).
 *
 * @param handle Handle from ZilInit() with an opened printer.
 * @return #ZIL_OK; #ZIL_E_INVALID_ARG; #ZIL_E_NO_DEVICE when no printer was
 *         ever opened; #ZIL_E_VERSION_FORMAT when the controller's version
 *         text is not understood (the device table was read, the rest is
 *         zero); #ZIL_E_NOT_AVAILABLE when the printer lacks an object read
 *         with a GET or a walk passed its limit; #ZIL_E_TIMEOUT and the other
 *         request failures.
 */
ZIL_API int32_t ZIL_CALL ZilRefreshOptions(CZilHandle* handle);

/**
 * @brief Reads a boolean option of the last refresh.
 *
 * @param handle     Handle from ZilInit() with an opened printer.
 * @param name       Option name (see @ref zil_options).
 * @param index      Not used.
 * @param[out] value 1 or 0; written only on success.
 * @return #ZIL_OK; #ZIL_E_INVALID_ARG for a null pointer; #ZIL_E_NO_DEVICE;
 *         #ZIL_E_NOT_SUPPORTED for a name that is not a boolean option.
 */
ZIL_API int32_t ZIL_CALL ZilGetOptionValueBoolean(CZilHandle* handle, const char* name, uint16_t index,
                                                  int16_t* value);

/**
 * @brief Reads an integer option of the last refresh.
 *
 * @param handle     Handle from ZilInit() with an opened printer.
 * @param name       Option name (see @ref zil_options).
 * @param index      0-based input tray for the indexed options; not used by
 *                   the others.
 * @param[out] value Written only on success.
 * @return #ZIL_OK; #ZIL_E_INVALID_ARG for a null pointer; #ZIL_E_NO_DEVICE;
 *         #ZIL_E_NOT_SUPPORTED for a name that is not an integer option;
 *         #ZIL_E_INDEX_RANGE when @p index is not below "NumberOfInputTray".
 */
ZIL_API int32_t ZIL_CALL ZilGetOptionValueInteger(CZilHandle* handle, const char* name, uint16_t index,
                                                  int32_t* value);

/**
 * @brief Reads an unsigned option: none exist.
 *
 * @return #ZIL_E_INVALID_ARG for a null pointer; #ZIL_E_NO_DEVICE when no
 *         printer was ever opened; otherwise #ZIL_E_NOT_SUPPORTED. @p value
 *         is never written.
 */
ZIL_API int32_t ZIL_CALL ZilGetOptionValueUInteger(CZilHandle* handle, const char* name, uint16_t index,
                                                   uint32_t* value);

/**
 * @brief Reads a text option of the last refresh.
 *
 * @param handle     Handle from ZilInit() with an opened printer.
 * @param name       Option name (see @ref zil_options).
 * @param index      0-based input tray for the indexed options; not used by
 *                   the others.
 * @param[out] value Buffer of at least 256 bytes; receives the NUL-terminated
 *                   text (cut to 255 bytes), only on success.
 * @return #ZIL_OK; #ZIL_E_INVALID_ARG for a null pointer; #ZIL_E_NO_DEVICE;
 *         #ZIL_E_NOT_SUPPORTED for a name that is not a text option;
 *         #ZIL_E_INDEX_RANGE when @p index is not below "NumberOfInputTray".
 */
ZIL_API int32_t ZIL_CALL ZilGetOptionValueString(CZilHandle* handle, const char* name, uint16_t index,
                                                 char* value);

/** @} */

/**
 * @defgroup zil_records Status records and jobs
 * @brief Printer status, tables read as records, jobs, character sets.
 *
 * Tables are read in two steps. A count function walks the printer's table
 * and keeps its rows as records in the handle; it replaces the list of its
 * own kind only. A record function then copies record @p index (0-based, 0
 * to count − 1) of that list into the caller's structure without sending
 * anything. The list stays until the next count call of its kind, the next
 * opening or ZilUnInit(): count once, then read the records.
 *
 * **Blocking of a count call:** one table walk, one exchange per row plus one,
 * each exchange at most (retries + 1) × timeout of the opening. A walk ends
 * after at most 65,536 rows or 600 seconds in all: the count call then
 * answers #ZIL_E_NOT_AVAILABLE and its list is empty. A printer that answers
 * an OID that does not increase ends the walk with the rows read so far
 * (success).
 *
 * **Failure of a count call:** the count is not written and the list of its
 * kind is empty, so its record function answers #ZIL_E_INDEX_RANGE.
 * @{
 */

/**
 * @brief Reads the printer's status and detected errors.
 *
 * Walks the printer's hrPrinterTable and keeps its last row.
 * **Blocking:** as a count call (two exchanges for a one-row table).
 *
 * @param handle    Handle from ZilInit() with an opened printer.
 * @param[out] info Written only on success; both fields 0 when the printer
 *                  has no printer row.
 * @return #ZIL_OK; #ZIL_E_INVALID_ARG for a null pointer; #ZIL_E_NO_DEVICE;
 *         #ZIL_E_TIMEOUT and the other request failures.
 */
ZIL_API int32_t ZIL_CALL ZilGetPrinterInfo(CZilHandle* handle, ZilPrinterInfo* info);

/**
 * @brief Reads the storage table (hrStorageTable); see ZilGetStorageInfo().
 *
 * @param handle     Handle from ZilInit() with an opened printer.
 * @param[out] count Number of ::ZilStorageInfo records; written only on
 *                   success.
 * @return #ZIL_OK; #ZIL_E_INVALID_ARG for a null pointer; #ZIL_E_NO_DEVICE;
 *         #ZIL_E_NOT_AVAILABLE when the walk passed its limit;
 *         #ZIL_E_TIMEOUT and the other request failures; #ZIL_E_NO_MEMORY.
 */
ZIL_API int32_t ZIL_CALL ZilGetNumberOfStorageInfo(CZilHandle* handle, int32_t* count);

/**
 * @brief Reads the host-resources device table (hrDeviceTable); see ZilGetDeviceInfo().
 *
 * Parameters and results as ZilGetNumberOfStorageInfo(), for ::ZilDeviceInfo
 * records.
 */
ZIL_API int32_t ZIL_CALL ZilGetNumberOfDeviceInfo(CZilHandle* handle, int32_t* count);

/**
 * @brief Reads the input tray table (prtInputTable); see ZilGetInputTrayInfo().
 *
 * Parameters and results as ZilGetNumberOfStorageInfo(), for
 * ::ZilInputTrayInfo records.
 */
ZIL_API int32_t ZIL_CALL ZilGetNumberOfInputTrayInfo(CZilHandle* handle, int32_t* count);

/**
 * @brief Reads the output tray table (prtOutputTable); see ZilGetOutputTrayInfo().
 *
 * Parameters and results as ZilGetNumberOfStorageInfo(), for
 * ::ZilOutputTrayInfo records.
 */
ZIL_API int32_t ZIL_CALL ZilGetNumberOfOutputTrayInfo(CZilHandle* handle, int32_t* count);

/**
 * @brief Reads the toner supplies (prtMarkerSuppliesTable); see ZilGetTonerInfo().
 *
 * Only supplies of type toner are counted and kept. Parameters and results as
 * ZilGetNumberOfStorageInfo(), for ::ZilTonerInfo records.
 */
ZIL_API int32_t ZIL_CALL ZilGetNumberOfTonerInfo(CZilHandle* handle, int32_t* count);

/**
 * @brief Reads the active alerts (prtAlertTable); see ZilGetAlertInfo().
 *
 * Parameters and results as ZilGetNumberOfStorageInfo(), for ::ZilAlertInfo
 * records.
 */
ZIL_API int32_t ZIL_CALL ZilGetNumberOfAlertInfo(CZilHandle* handle, int32_t* count);

/**
 * @brief Reads the printer's jobs; see ZilGetJobInfo().
 *
 * The first call on an opened printer (and every call while the printer
 * reports 0) first reads the job character set, as ZilGetCharSet() with
 * #ZIL_CHARSET_JOBS does. Then one walk of the job tables, and for each job
 * three GETs of its texts.
 *
 * **Blocking:** the character-set read (a walk plus one GET per row), the
 * walk, and 3 exchanges per job, each at most (retries + 1) × timeout.
 *
 * @param handle     Handle from ZilInit() with an opened printer.
 * @param filter     #ZIL_JOBS_ALL, #ZIL_JOBS_NOT_17 or #ZIL_JOBS_17.
 * @param[out] count Number of ::ZilJobInfo records kept by the filter;
 *                   written only on success.
 * @return #ZIL_OK; #ZIL_E_INVALID_ARG for a null pointer, a @p filter above
 *         2, or a malformed job index; #ZIL_E_INDEX_ARC for a job index arc
 *         above 255; #ZIL_E_NO_DEVICE; #ZIL_E_NOT_AVAILABLE when a walk
 *         passed its limit or a job text is missing; #ZIL_E_TIMEOUT and the
 *         other request failures. On any failure the job list is empty.
 */
ZIL_API int32_t ZIL_CALL ZilGetNumberOfJobInfo(CZilHandle* handle, uint32_t filter, int32_t* count);

/**
 * @brief Copies one storage record of the last ZilGetNumberOfStorageInfo().
 *
 * Sends nothing.
 * @param handle    Handle from ZilInit() with an opened printer.
 * @param index     0-based record number, below the last count.
 * @param[out] info Written only on success.
 * @return #ZIL_OK; #ZIL_E_INVALID_ARG for a null pointer; #ZIL_E_NO_DEVICE;
 *         #ZIL_E_INDEX_RANGE for a negative @p index, one not below the
 *         count, or before any count call of this kind.
 */
ZIL_API int32_t ZIL_CALL ZilGetStorageInfo(CZilHandle* handle, int32_t index, ZilStorageInfo* info);

/** @brief Copies one record of the last ZilGetNumberOfDeviceInfo(); as ZilGetStorageInfo(). */
ZIL_API int32_t ZIL_CALL ZilGetDeviceInfo(CZilHandle* handle, int32_t index, ZilDeviceInfo* info);

/** @brief Copies one record of the last ZilGetNumberOfInputTrayInfo(); as ZilGetStorageInfo(). */
ZIL_API int32_t ZIL_CALL ZilGetInputTrayInfo(CZilHandle* handle, int32_t index, ZilInputTrayInfo* info);

/** @brief Copies one record of the last ZilGetNumberOfOutputTrayInfo(); as ZilGetStorageInfo(). */
ZIL_API int32_t ZIL_CALL ZilGetOutputTrayInfo(CZilHandle* handle, int32_t index, ZilOutputTrayInfo* info);

/**
 * @brief Copies one toner record of the last ZilGetNumberOfTonerInfo().
 *
 * Sends nothing.
 * @param handle    Handle from ZilInit() with an opened printer.
 * @param index     0-based record number, below the last count.
 * @param[out] info Written only on success.
 * @return #ZIL_OK; #ZIL_E_INVALID_ARG for a null pointer; #ZIL_E_NO_DEVICE;
 *         #ZIL_E_INDEX_RANGE for a negative @p index, one not below the
 *         count, or before any count call of this kind.
 */
ZIL_API int32_t ZIL_CALL ZilGetTonerInfo(CZilHandle* handle, int32_t index, ZilTonerInfo* info);

/** @brief Copies one record of the last ZilGetNumberOfAlertInfo(); as ZilGetStorageInfo(). */
ZIL_API int32_t ZIL_CALL ZilGetAlertInfo(CZilHandle* handle, int32_t index, ZilAlertInfo* info);

/** @brief Copies one record of the last ZilGetNumberOfJobInfo(); as ZilGetStorageInfo(). */
ZIL_API int32_t ZIL_CALL ZilGetJobInfo(CZilHandle* handle, int32_t index, ZilJobInfo* info);

/**
 * @brief Reads a character set of the printer's texts.
 *
 * Walks the localization table of the selected source and reads the
 * character set of each row; the last row's wins. Read anew on every call.
 * The value is an IANA character set number (MIBenum), for example 3 US-ASCII,
 * 4 ISO-8859-1, 106 UTF-8.
 *
 * **Blocking:** a walk plus one GET per row, each exchange at most
 * (retries + 1) × timeout.
 *
 * @param handle       Handle from ZilInit() with an opened printer.
 * @param which        #ZIL_CHARSET_PRINTER or #ZIL_CHARSET_JOBS.
 * @param[out] charset Written only on success; 0 when the printer has no
 *                     localization row and none was read before.
 * @return #ZIL_OK; #ZIL_E_INVALID_ARG for a null pointer or @p which above 1;
 *         #ZIL_E_NO_DEVICE; #ZIL_E_NOT_AVAILABLE; #ZIL_E_TIMEOUT and the
 *         other request failures.
 */
ZIL_API int32_t ZIL_CALL ZilGetCharSet(CZilHandle* handle, uint32_t which, int32_t* charset);

/**
 * @brief Cancels a job on the opened printer.
 *
 * Sends one SET with the write community ("CmdSetCommunityWrite" when the
 * printer was opened, else "private"). The printer accepting the SET does
 * not mean the job has already stopped: count the jobs again to see.
 *
 * **Blocking:** one exchange, at most (retries + 1) × timeout.
 *
 * @param handle Handle from ZilInit() with an opened printer.
 * @param job_id ZilJobInfo::job_id of a job, NUL-terminated.
 * @return #ZIL_OK when the printer accepted the SET; #ZIL_E_INVALID_ARG for
 *         a null pointer; #ZIL_E_NO_DEVICE; #ZIL_E_NOT_AVAILABLE when the
 *         printer refused it (wrong write community, or no such job);
 *         #ZIL_E_TIMEOUT (many printers do not answer a wrong community at
 *         all) and the other request failures.
 */
ZIL_API int32_t ZIL_CALL ZilCancelJob(CZilHandle* handle, const char* job_id);

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* ZIL_H */
