/*
 * Brings a library handle to the point where a printer can be read: it starts the library, sets
 * the communities, then opens the device. The steps run in that order and the first failure ends
 * them, returning its status and leaving a sentence in `what`. With a null destination the work
 * stops after the communities.
 */
#include "open_printer.h"

#include "zil.h"

namespace zil_tool {

namespace {

std::int32_t apply_communities(CZilHandle* h, const ToolOptions& o, std::string* what) {
    struct Setting {
        const char* command;
        const std::string* value;
    };
    const Setting settings[] = {{"CmdSetCommunityGetOption", &o.community},
                                {"CmdSetCommunityFind", &o.community},
                                {"CmdSetCommunityWrite", &o.write_community}};
    for (const Setting& s : settings) {
        // An empty option sends no command, so that setting of the handle stays as it was.
        if (s.value->empty()) continue;
        const std::int32_t status = ZilCommandString(h, s.command, s.value->c_str());
        if (status != ZIL_OK) {
            *what = std::string("cannot set the community (") + s.command + ")";
            return status;
        }
    }
    return ZIL_OK;
}

}  // namespace

std::int32_t snmp_version(const ToolOptions& o) { return o.v3 ? ZIL_SNMP_V3 : ZIL_SNMP_V1; }

std::int32_t open_printer(LibraryHandle& handle, const ToolOptions& o, const Destination* destination,
                          const std::string& shown, std::string* what) {
    std::int32_t status = handle.init();
    if (status != ZIL_OK) {
        *what = "cannot start the library";
        return status;
    }
    status = apply_communities(handle.get(), o, what);
    if (status != ZIL_OK || destination == nullptr) return status;
    // The record is a local that must outlive the call below, which receives a pointer from it.
    UsmRecord usm(o);
    status = ZilInitDeviceEx(handle.get(), destination->address.c_str(), destination->protocol, snmp_version(o),
                             usm.get(), o.timeout_ms, o.retries);
    if (status != ZIL_OK) *what = "cannot open the printer at " + shown;
    return status;
}

}  // namespace zil_tool
