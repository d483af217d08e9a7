/*
 * Builds the handle with its parts, lets the device objects be replaced and tears everything down
 * in order. Creation makes the discovery object, both USM plug-ins and the socket holder up front;
 * the SNMPv3 cache and the device objects join when a device is opened. The three communities are
 * plain text fields that later discoveries and openings read.
 */
#include "api/zil_handle.h"

#include <cstring>
#include <new>

#include "api/zil_find_device.h"
#include "device/usm_plugin.h"
#include "device/zil_device_status.h"
#include "framework/status.h"
#include "snmp/session/socket_holder.h"
#include "snmp/session/v3_cache.h"
#include "zil_options.h"

CZilHandle* zil_create_handle(std::int32_t* status) {
    CZilHandle* handle = new (std::nothrow) CZilHandle();
    if (handle != nullptr) {
        handle->m_pFind = new (std::nothrow) CZilFindDevice();
        // Each part is attempted only when the one before exists, so the last test, on m_sockets,
        // covers them all. Deleting the half-built handle frees what was made.
        if (handle->m_pFind != nullptr) handle->m_pUsm.reset(zil_create_plugin_usm());
        if (handle->m_pUsm) handle->m_pDeviceUsm.reset(zil_create_plugin_usm());
        if (handle->m_pDeviceUsm) handle->m_sockets.reset(lus_create_socket_holder());
        if (!handle->m_sockets) {
            delete handle;
            handle = nullptr;
        }
    }
    luc::set_status(status, handle != nullptr ? luc::kOk : luc::kNoMemory);
    return handle;
}

CZilHandle::~CZilHandle() {
    // The option and status objects point into the device plug-in's texts:
    // the plug-ins, members, go after them.
    set_option(nullptr);
    delete m_pFind;
    set_status(nullptr);
}

std::int32_t CZilHandle::make_v3_cache() {
    std::int32_t status = luc::kOk;
    // An existing cache is kept, and status is then still kOk, so opening a second SNMPv3 device
    // reuses it.
    if (!m_v3_cache) m_v3_cache.reset(lus_create_v3_cache(&status));
    return status;
}

void CZilHandle::set_option(CZilDevCommOption* option) {
    // The comparison keeps an object that is set again from being destroyed while it is still
    // held.
    if (m_pOption != nullptr && m_pOption != option) m_pOption->destroy();
    m_pOption = option;
}

void CZilHandle::set_status(CZilDeviceStatus* status) {
    if (m_pStatus != nullptr && m_pStatus != status) zil_release_device_status(m_pStatus);
    m_pStatus = status;
}

std::int32_t CZilHandle::set_community(ECommunity which, const char* value) {
    if (value == nullptr || std::strlen(value) >= kCommunitySize) return luc::kInvalidArg;
    char* field = which == COMMUNITY_FIND           ? m_community_find
                  : which == COMMUNITY_GET_OPTION ? m_community_get_option
                                                   : m_community_write;
    std::memset(field, 0, kCommunitySize);
    std::strcpy(field, value);
    return luc::kOk;
}

const char* CZilHandle::community(ECommunity which) const {
    return which == COMMUNITY_FIND           ? m_community_find
           : which == COMMUNITY_GET_OPTION ? m_community_get_option
                                            : m_community_write;
}
