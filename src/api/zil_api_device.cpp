// Exported functions of an opened device: opening, options and status records.
#include "api/zil_device_open.h"
#include "api/zil_guard.h"
#include "api/zil_handle.h"
#include "api/zil_protocol.h"
#include "snmp/session/handle_scope.h"
#include "device/text_copy.h"
#include "device/zil_device_status.h"
#include "framework/status.h"
#include "zil.h"
#include "zil_options.h"

namespace {

// The longest option text with its NUL; the caller's buffer holds this much.
constexpr std::size_t kOptionTextSize = 256;

// Checks the protocol before anything is opened: a number that zil_map_protocol refuses ends here
// and zil_open_device is not called. The mapping is needed because the C functions and the option
// classes number transports differently; UDP over IPv6 is 5 for a C caller but 4 in
// CZilDevCommOption::Init(). Both opening functions pass through here, and both must have ruled
// out a null handle and address first, since this helper does not test them.
std::int32_t open_device(CZilHandle* handle, const char* address, std::int32_t protocol, std::int32_t version,
                         const ZilUsmParameters* usm, std::int32_t timeout, std::int32_t retries) {
    std::int32_t transport = 0;
    if (!zil_map_protocol(protocol, &transport)) return luc::kInvalidArg;
    return zil_open_device(handle, address, transport, version, usm, timeout, retries);
}

// Record functions: checks, then the status object. Without one → -8.
template <class Record>
std::int32_t read_record(CZilHandle* handle, std::int32_t index, Record* record) {
    // The null test must stay ahead of the status() test, which already dereferences the handle.
    // Callers can therefore tell a bad argument from a handle that has no status object yet.
    if (handle == nullptr || record == nullptr) return luc::kInvalidArg;
    if (handle->status() == nullptr) return luc::kNotInitialised;
    // The type of record picks the get_record overload, so a new record kind needs a matching one
    // in CZilDeviceStatus. The index is passed on as given; no range is checked here.
    return handle->status()->get_record(index, record);
}

// Shares one set of checks among the plain counters by taking the counter as a member function
// pointer. Only methods with exactly this signature fit; count_jobs also takes a filter, so
// ZilGetNumberOfJobInfo repeats the checks itself.
std::int32_t count_records(CZilHandle* handle, std::int32_t* count,
                           std::int32_t (CZilDeviceStatus::*query)(std::int32_t*)) {
    if (handle == nullptr || count == nullptr) return luc::kInvalidArg;
    if (handle->status() == nullptr) return luc::kNotInitialised;
    // The inner parentheses are required: a call binds tighter than ->*, so without them the line
    // would not compile.
    return (handle->status()->*query)(count);
}

}  // namespace

extern "C" {

ZIL_API int32_t ZIL_CALL ZilInitDevice(CZilHandle* handle, const char* address, int32_t protocol, int32_t timeout,
                                       int32_t retries) {
    return zil_guard_status([&]() -> std::int32_t {
        if (handle == nullptr || address == nullptr) return luc::kInvalidArg;
        // Version 0 is SNMPv1, which uses no user or pass phrases. The zeroed structure stands in
        // for them, so that the shared path still receives a valid pointer.
        const ZilUsmParameters none{};
        return open_device(handle, address, protocol, 0, &none, timeout, retries);
    });
}

ZIL_API int32_t ZIL_CALL ZilInitDeviceEx(CZilHandle* handle, const char* address, int32_t protocol,
                                         int32_t version, const ZilUsmParameters* usm, int32_t timeout,
                                         int32_t retries) {
    return zil_guard_status([&]() -> std::int32_t {
        // The usm pointer is required for every version, so a caller opening with SNMPv1 or
        // SNMPv2c must pass a structure too. The version number itself is not tested here but
        // handed on.
        if (handle == nullptr || address == nullptr || usm == nullptr) return luc::kInvalidArg;
        return open_device(handle, address, protocol, version, usm, timeout, retries);
    });
}

// Answers 1 or 0, but a null handle gives the negative argument code, so callers should compare
// with 1 rather than test for non-zero. The lambda names its return type because its returns mix
// int16_t and int, which could not be deduced.
ZIL_API int16_t ZIL_CALL ZilIsSupportedOID(CZilHandle* handle, const char* oid) {
    return zil_guard_value<int16_t>(0, [&]() -> int16_t {
        if (handle == nullptr) return static_cast<int16_t>(luc::kInvalidArg);
        CZilDevCommOption* option = handle->option();
        // Tested before the text, so a handle without an option object answers 0 even for a null
        // or empty OID, which otherwise answers 1.
        if (option == nullptr) return 0;
        if (oid == nullptr || oid[0] == '\0') return 1;
        return option->is_supported_OID(oid) ? 1 : 0;
    });
}

ZIL_API int32_t ZIL_CALL ZilRefreshOptions(CZilHandle* handle) {
    return zil_guard_status([&]() -> std::int32_t {
        // Both tests come before the scope below, which already reads the engines and socket out
        // of the handle. The scope is a local object so that it lasts until refresh_options() has
        // returned.
        if (handle == nullptr) return luc::kInvalidArg;
        if (handle->option() == nullptr) return luc::kNotInitialised;
        // The option object's requests use the handle's engines and socket.
        const CLusHandleScope scope(handle->v3_cache(), handle->sockets());
        return handle->option()->refresh_options();
    });
}

ZIL_API int32_t ZIL_CALL ZilGetOptionValueBoolean(CZilHandle* handle, const char* name, uint16_t index,
                                                  int16_t* value) {
    (void)index;  // boolean options have no index
    return zil_guard_status([&]() -> std::int32_t {
        if (handle == nullptr || name == nullptr || value == nullptr) return luc::kInvalidArg;
        if (handle->option() == nullptr) return luc::kNotInitialised;
        // The type of this local selects the bool overload of get_option. It also keeps the C++
        // bool apart from the caller's int16_t, which is a different size.
        bool result = false;
        std::int32_t status = handle->option()->get_option(name, &result, 0);
        // The caller's variable is written only on success, so a default stored there beforehand
        // survives an unknown name.
        if (status == luc::kOk) *value = result ? 1 : 0;
        return status;
    });
}

ZIL_API int32_t ZIL_CALL ZilGetOptionValueInteger(CZilHandle* handle, const char* name, uint16_t index,
                                                  int32_t* value) {
    return zil_guard_status([&]() -> std::int32_t {
        if (handle == nullptr || name == nullptr || value == nullptr) return luc::kInvalidArg;
        if (handle->option() == nullptr) return luc::kNotInitialised;
        std::int32_t result = 0;
        // The index is the 0-based input tray. Being uint16_t it widens to int without ever
        // turning negative, so get_option has only the upper bound left to refuse, with -11.
        std::int32_t status = handle->option()->get_option(name, &result, index);
        if (status == luc::kOk) *value = result;
        return status;
    });
}

// The option classes declare no unsigned options: their overload answers -5 for any name, and the
// caller's value then stays untouched. Numeric options are read through ZilGetOptionValueInteger.
ZIL_API int32_t ZIL_CALL ZilGetOptionValueUInteger(CZilHandle* handle, const char* name, uint16_t index,
                                                   uint32_t* value) {
    return zil_guard_status([&]() -> std::int32_t {
        if (handle == nullptr || name == nullptr || value == nullptr) return luc::kInvalidArg;
        if (handle->option() == nullptr) return luc::kNotInitialised;
        std::uint32_t result = 0;
        std::int32_t status = handle->option()->get_option(name, &result, index);
        if (status == luc::kOk) *value = result;
        return status;
    });
}

ZIL_API int32_t ZIL_CALL ZilGetOptionValueString(CZilHandle* handle, const char* name, uint16_t index,
                                                 char* value) {
    return zil_guard_status([&]() -> std::int32_t {
        if (handle == nullptr || name == nullptr || value == nullptr) return luc::kInvalidArg;
        if (handle->option() == nullptr) return luc::kNotInitialised;
        // Receives a pointer into the option object, which the next refresh may overwrite. The
        // text is therefore copied out before returning, and the caller never holds that pointer.
        const char* result = nullptr;
        std::int32_t status = handle->option()->get_option(name, &result, index);
        // The caller's buffer has no length: never write past the longest text.
        if (status == luc::kOk) zil_copy_text(value, kOptionTextSize, result);
        return status;
    });
}

ZIL_API int32_t ZIL_CALL ZilGetPrinterInfo(CZilHandle* handle, ZilPrinterInfo* info) {
    return zil_guard_status([&]() -> std::int32_t {
        if (handle == nullptr || info == nullptr) return luc::kInvalidArg;
        if (handle->status() == nullptr) return luc::kNotInitialised;
        // There is a single printer record, so no index is taken and read_record, which needs one,
        // is not used.
        return handle->status()->get_printer_info(info);
    });
}

// This and the next five counters differ only in the method they name; null arguments and a
// missing status object are handled in count_records.
ZIL_API int32_t ZIL_CALL ZilGetNumberOfStorageInfo(CZilHandle* handle, int32_t* count) {
    return zil_guard_status([&] { return count_records(handle, count, &CZilDeviceStatus::count_storage); });
}

ZIL_API int32_t ZIL_CALL ZilGetNumberOfDeviceInfo(CZilHandle* handle, int32_t* count) {
    return zil_guard_status([&] { return count_records(handle, count, &CZilDeviceStatus::count_devices); });
}

ZIL_API int32_t ZIL_CALL ZilGetNumberOfInputTrayInfo(CZilHandle* handle, int32_t* count) {
    return zil_guard_status([&] { return count_records(handle, count, &CZilDeviceStatus::count_input_trays); });
}

ZIL_API int32_t ZIL_CALL ZilGetNumberOfOutputTrayInfo(CZilHandle* handle, int32_t* count) {
    return zil_guard_status([&] { return count_records(handle, count, &CZilDeviceStatus::count_output_trays); });
}

ZIL_API int32_t ZIL_CALL ZilGetNumberOfTonerInfo(CZilHandle* handle, int32_t* count) {
    return zil_guard_status([&] { return count_records(handle, count, &CZilDeviceStatus::count_toners); });
}

ZIL_API int32_t ZIL_CALL ZilGetNumberOfAlertInfo(CZilHandle* handle, int32_t* count) {
    return zil_guard_status([&] { return count_records(handle, count, &CZilDeviceStatus::count_alerts); });
}

ZIL_API int32_t ZIL_CALL ZilGetNumberOfJobInfo(CZilHandle* handle, uint32_t filter, int32_t* count) {
    return zil_guard_status([&]() -> std::int32_t {
        // Filters 0, 1 and 2 are accepted. The parameter is unsigned, so one comparison is enough:
        // a caller's -1 arrives as 4294967295 and is refused.
        if (handle == nullptr || count == nullptr || filter > 2) return luc::kInvalidArg;
        if (handle->status() == nullptr) return luc::kNotInitialised;
        return handle->status()->count_jobs(filter, count);
    });
}

// The record functions from here on differ only in the type of info, which sets the template
// argument of read_record and through it the get_record overload.
ZIL_API int32_t ZIL_CALL ZilGetStorageInfo(CZilHandle* handle, int32_t index, ZilStorageInfo* info) {
    return zil_guard_status([&] { return read_record(handle, index, info); });
}

ZIL_API int32_t ZIL_CALL ZilGetDeviceInfo(CZilHandle* handle, int32_t index, ZilDeviceInfo* info) {
    return zil_guard_status([&] { return read_record(handle, index, info); });
}

ZIL_API int32_t ZIL_CALL ZilGetInputTrayInfo(CZilHandle* handle, int32_t index, ZilInputTrayInfo* info) {
    return zil_guard_status([&] { return read_record(handle, index, info); });
}

ZIL_API int32_t ZIL_CALL ZilGetOutputTrayInfo(CZilHandle* handle, int32_t index, ZilOutputTrayInfo* info) {
    return zil_guard_status([&] { return read_record(handle, index, info); });
}

ZIL_API int32_t ZIL_CALL ZilGetTonerInfo(CZilHandle* handle, int32_t index, ZilTonerInfo* info) {
    return zil_guard_status([&] { return read_record(handle, index, info); });
}

ZIL_API int32_t ZIL_CALL ZilGetAlertInfo(CZilHandle* handle, int32_t index, ZilAlertInfo* info) {
    return zil_guard_status([&] { return read_record(handle, index, info); });
}

// Takes no filter, unlike ZilGetNumberOfJobInfo; the index goes to get_record without any word of
// which filter the caller counted with.
ZIL_API int32_t ZIL_CALL ZilGetJobInfo(CZilHandle* handle, int32_t index, ZilJobInfo* info) {
    return zil_guard_status([&] { return read_record(handle, index, info); });
}

ZIL_API int32_t ZIL_CALL ZilGetCharSet(CZilHandle* handle, uint32_t which, int32_t* charset) {
    return zil_guard_status([&]() -> std::int32_t {
        // Two selectors exist, 0 and 1; anything else is refused before the status object is
        // asked.
        if (handle == nullptr || charset == nullptr || which > 1) return luc::kInvalidArg;
        if (handle->status() == nullptr) return luc::kNotInitialised;
        return handle->status()->get_charset(which, charset);
    });
}

// The job is named by its text identifier, not by the index that ZilGetJobInfo takes. Only null is
// refused here; an empty text is passed on to cancel_job, whose result is returned unchanged.
ZIL_API int32_t ZIL_CALL ZilCancelJob(CZilHandle* handle, const char* job_id) {
    return zil_guard_status([&]() -> std::int32_t {
        if (handle == nullptr || job_id == nullptr) return luc::kInvalidArg;
        if (handle->status() == nullptr) return luc::kNotInitialised;
        return handle->status()->cancel_job(job_id);
    });
}

}  // extern "C"
