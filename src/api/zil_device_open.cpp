#include "api/zil_device_open.h"

#include <new>

#include "api/zil_handle.h"
#include "snmp/session/handle_scope.h"
#include "device/zil_device_status.h"
#include "device/usm_plugin.h"
#include "framework/status.h"
#include "zil_options.h"

namespace {

constexpr std::int32_t kUsmVersion3 = 2;  // the plug-in's code for SNMPv3

}  // namespace

std::int32_t zil_open_device(CZilHandle* handle, const char* address, std::int32_t transport, std::int32_t version,
                             const ZilUsmParameters* usm, std::int32_t timeout, std::int32_t retries) {
    if (handle == nullptr || address == nullptr) return luc::kInvalidArg;
    // The objects of an earlier device go now: a status object left behind
    // would answer for another device than the option object.
    handle->set_status(nullptr);
    CZilMirrenHighOption* option = new (std::nothrow) CZilMirrenHighOption();
    if (option == nullptr) return luc::kNoMemory;
    handle->set_option(option);

    // The handle's plug-in takes the opening's parameters, and the open
    // device keeps a copy of its own that a later discovery leaves alone.
    const ZilUsmParameters none{};
    handle->usm()->set(version, usm != nullptr ? usm : &none);
    IZilPluginUSM* plugin = handle->device_usm();
    plugin->set(version, usm != nullptr ? usm : &none);
    if (plugin->get_version() == kUsmVersion3) {
        const std::int32_t made = handle->make_v3_cache();
        if (made != luc::kOk) return made;
    }

    const char* read = handle->community(CZilHandle::COMMUNITY_GET_OPTION);
    const char* write = handle->community(CZilHandle::COMMUNITY_WRITE);
    if (read[0] != '\0') option->SetCommunityStr(read);
    std::int32_t status = luc::kOk;
    {
        // The model check uses the handle's engines and socket, as every later request.
        const CLusHandleScope scope(handle->v3_cache(), handle->sockets());
        status = option->Init(transport, address, plugin, static_cast<std::uint32_t>(timeout),
                              static_cast<std::uint32_t>(retries), 0);
    }
    if (status != luc::kOk) return status;

    CZilDeviceStatus* device = zil_create_device_status(&status);
    if (device == nullptr) return status;
    handle->set_status(device);
    if (read[0] != '\0') device->set_read_community(read);
    if (write[0] != '\0') device->set_write_community(write);
    return device->init(static_cast<ILucNetworkAddress::EProtocol>(transport), address, plugin, timeout, retries, 0,
                        handle->v3_cache(), handle->sockets());
}
