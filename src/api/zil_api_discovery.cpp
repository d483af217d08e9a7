// Exported discovery functions.
#include "api/zil_find_device.h"
#include "api/zil_guard.h"
#include "api/zil_handle.h"
#include "api/zil_protocol.h"
#include "framework/status.h"
#include "net/address_service.h"
#include "zil.h"

namespace {

// The checks of the protocol and the destination, before the discovery object
// is touched: a call refused for its arguments sends nothing and leaves the
// previous result readable.
std::int32_t check_destination(const char* destination, std::int32_t transport) {
    if (transport == kZilTransportNone) return luc::kNotSupported;  // whatever the destination
    // IPX has no default of its own: the IPv4 broadcast text is not IPX.
    if (destination == nullptr) return transport == kZilTransportIpx ? luc::kInvalidArg : luc::kOk;
    ILucNetworkAddress::EProtocol protocol = ILucNetworkAddress::PROTOCOL_NONE;
    // EProtocol and the transport constants share one numbering, so the protocol read from the
    // text can be compared directly: a text of protocol 1 sent with transport 4 ends in
    // kInvalidArg.
    const std::int32_t status = luc_address_protocol(destination, &protocol);
    if (status != luc::kOk) return status;
    return static_cast<std::int32_t>(protocol) == transport ? luc::kOk : luc::kInvalidArg;
}

// Both discovery exports end here. The protocol is mapped first because check_destination() and
// find() work on transport numbers, and *count stays as the caller left it when either check
// refuses.
std::int32_t find_devices(CZilHandle* handle, const char* destination, std::int32_t protocol,
                          std::int32_t version, const ZilUsmParameters* usm, std::int32_t timeout,
                          std::int32_t retries, std::int32_t* count) {
    std::int32_t transport = 0;
    if (!zil_map_protocol(protocol, &transport)) return luc::kInvalidArg;
    if (const std::int32_t status = check_destination(destination, transport); status != luc::kOk) return status;
    // The find community is read from the handle at each call, so a CmdSetCommunityFind sent
    // between two discoveries applies to the second.
    return handle->find()->find(destination, transport, version, usm, handle->usm(),
                                handle->community(CZilHandle::COMMUNITY_FIND), timeout, retries, count);
}

}  // namespace

extern "C" {

ZIL_API int32_t ZIL_CALL ZilFindDeviceSNMP(CZilHandle* handle, const char* destination, int32_t protocol,
                                           int32_t timeout, int32_t retries, int32_t* count) {
    return zil_guard_status([&]() -> std::int32_t {
        if (handle == nullptr || count == nullptr) return luc::kInvalidArg;
        const ZilUsmParameters none{};
        return find_devices(handle, destination, protocol, 0, &none, timeout, retries, count);
    });
}

ZIL_API int32_t ZIL_CALL ZilFindDeviceSNMPEx(CZilHandle* handle, const char* destination, int32_t protocol,
                                             int32_t version, const ZilUsmParameters* usm, int32_t timeout,
                                             int32_t retries, int32_t* count) {
    return zil_guard_status([&]() -> std::int32_t {
        // usm is refused when null because find() hands the record to the plug-in without a check
        // of its own.
        if (handle == nullptr || count == nullptr || usm == nullptr) return luc::kInvalidArg;
        return find_devices(handle, destination, protocol, version, usm, timeout, retries, count);
    });
}

ZIL_API int32_t ZIL_CALL ZilFindAddFilter(CZilHandle* handle, const char* oid_prefix) {
    return zil_guard_status([&]() -> std::int32_t {
        if (handle == nullptr || oid_prefix == nullptr) return luc::kInvalidArg;
        return handle->find()->add_filter(oid_prefix);
    });
}

// Filters are applied while answers are collected, so clearing them changes what the next
// discovery keeps and leaves the current device list as it is.
ZIL_API void ZIL_CALL ZilFindClearFilter(CZilHandle* handle) {
    zil_guard_void([&] {
        if (handle != nullptr) handle->find()->clear_filters();
    });
}

ZIL_API void ZIL_CALL ZilFindResetPosition(CZilHandle* handle) {
    zil_guard_void([&] {
        if (handle != nullptr) handle->find()->reset_position();
    });
}

// address, model and oid must each have room for 64 bytes: next() copies whole fields, however
// short the text. extra receives just a terminator. At the end of the list 0 is returned and the
// buffers are untouched.
ZIL_API int16_t ZIL_CALL ZilGetDeviceNext(CZilHandle* handle, char* address, char* model, char* extra, char* oid) {
    return zil_guard_value<int16_t>(0, [&]() -> int16_t {
        if (handle == nullptr) return 0;
        return handle->find()->next(address, model, extra, oid) ? 1 : 0;
    });
}

}  // extern "C"
