// Exported functions of the handle frame: life cycle, commands, transports.
#include <cstring>

#include "api/zil_guard.h"
#include "api/zil_handle.h"
#include "api/zil_protocol.h"
#include "framework/status.h"
#include "net/transport_available.h"
#include "zil.h"

extern "C" {

// *handle is written on success alone, so after a failure the caller's variable still holds what
// it held before. The handle is the caller's until ZilUnInit deletes it.
ZIL_API int32_t ZIL_CALL ZilInit(CZilHandle** handle) {
    return zil_guard_status([&]() -> std::int32_t {
        if (handle == nullptr) return luc::kInvalidArg;
        std::int32_t status = luc::kOk;
        CZilHandle* created = zil_create_handle(&status);
        if (created == nullptr) return status;
        *handle = created;
        return luc::kOk;
    });
}

// Deleting null does nothing, so a null handle is accepted.
ZIL_API void ZIL_CALL ZilUnInit(CZilHandle* handle) {
    zil_guard_void([&] { delete handle; });
}

// Names are compared exactly, including case. The value is copied into the handle and read from
// there when a discovery or an opening runs, so it must be set before that call.
ZIL_API int32_t ZIL_CALL ZilCommandString(CZilHandle* handle, const char* command, const char* value) {
    return zil_guard_status([&]() -> std::int32_t {
        if (handle == nullptr || command == nullptr || value == nullptr) return luc::kInvalidArg;
        if (std::strcmp(command, "CmdSetCommunityGetOption") == 0)
            return handle->set_community(CZilHandle::COMMUNITY_GET_OPTION, value);
        if (std::strcmp(command, "CmdSetCommunityFind") == 0)
            return handle->set_community(CZilHandle::COMMUNITY_FIND, value);
        if (std::strcmp(command, "CmdSetCommunityWrite") == 0)
            return handle->set_community(CZilHandle::COMMUNITY_WRITE, value);
        return luc::kNotSupported;
    });
}

// A zero value is refused before the command counts: 0 gives kInvalidArg, 7 gives kNotSupported.
ZIL_API int32_t ZIL_CALL ZilCommandInteger(CZilHandle* handle, const char* command, intptr_t value) {
    (void)command;  // no integer command exists, so the text is not examined
    if (handle == nullptr || value == 0) return luc::kInvalidArg;
    return luc::kNotSupported;
}

// 0 covers an unknown protocol number, the transport nothing serves and a failed probe alike, so
// the caller cannot tell them from an absent transport.
ZIL_API int16_t ZIL_CALL ZilTransportAvailable(int32_t protocol) {
    return zil_guard_value<int16_t>(0, [&]() -> int16_t {
        std::int32_t transport = 0;
        if (!zil_map_protocol(protocol, &transport) || transport == kZilTransportNone) return 0;
        bool available = false;
        if (luc_transport_available(transport, &available) != luc::kOk) return 0;
        return available ? 1 : 0;
    });
}

}  // extern "C"
