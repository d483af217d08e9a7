// The object behind the opaque handle of the exported functions. It owns the
// discovery object and the USM plug-ins for its whole life, and the option and
// status objects of the most recently opened device.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/owned.h"
#include "zil.h"

class CLusV3Cache;
class CLusSocketHolder;
class CZilDevCommOption;
class CZilDeviceStatus;
class CZilFindDevice;
class IZilPluginUSM;

class CZilHandle {
public:
    enum : std::int32_t { kCommunitySize = 256 };

    enum ECommunity : std::int32_t { COMMUNITY_FIND, COMMUNITY_GET_OPTION, COMMUNITY_WRITE };

    virtual ~CZilHandle();

    // Copies a community; a value that does not fit its field (more than 255
    // characters) → -2 and the field keeps its value.
    std::int32_t set_community(ECommunity which, const char* value);
    const char* community(ECommunity which) const;

    CZilDevCommOption* option() const { return m_pOption; }
    CZilFindDevice* find() const { return m_pFind; }
    CZilDeviceStatus* status() const { return m_pStatus; }
    IZilPluginUSM* usm() const { return m_pUsm.get(); }
    // The credentials the open device was opened with: the option and status
    // objects borrow its texts, so a later discovery, which sets usm(), does
    // not change what the open device asks with.
    IZilPluginUSM* device_usm() const { return m_pDeviceUsm.get(); }
    // The SNMPv3 engines and keys of the devices this handle opened; made
    // with the first SNMPv3 device (-3 when memory runs out), wiped with the
    // handle.
    std::int32_t make_v3_cache();
    CLusV3Cache* v3_cache() const { return m_v3_cache.get(); }
    // The socket the handle's requests reuse, SNMPv1 and SNMPv3 alike, until
    // the handle ends, an error other than a time-out, or another transport.
    CLusSocketHolder* sockets() const { return m_sockets.get(); }

    // Replace the device objects, destroying the ones held.
    void set_option(CZilDevCommOption* option);
    void set_status(CZilDeviceStatus* status);

private:
    friend CZilHandle* zil_create_handle(std::int32_t* status);
    CZilHandle() = default;

    CZilDevCommOption* m_pOption = nullptr;
    CZilFindDevice* m_pFind = nullptr;
    char m_community_find[kCommunitySize] = {};
    char m_community_get_option[kCommunitySize] = {};
    char m_community_write[kCommunitySize] = {};
    CZilDeviceStatus* m_pStatus = nullptr;
    luc::Owned<IZilPluginUSM> m_pUsm;
    luc::Owned<IZilPluginUSM> m_pDeviceUsm;
    std::unique_ptr<CLusV3Cache> m_v3_cache;
    std::unique_ptr<CLusSocketHolder> m_sockets;
};

// A new handle with its discovery object and USM plug-in (defaults); null with
// -3 when memory ran out, nothing left behind.
CZilHandle* zil_create_handle(std::int32_t* status = nullptr);
