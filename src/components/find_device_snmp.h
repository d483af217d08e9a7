// Find-device component: one GET (sysObjectID.0 for discovery) sent to a
// broadcast or multicast destination; every answering device comes back as
// one packet of a list. Order of use: luc_create_find_device_snmp,
// optionally set_community, init, add_oid_string, send_broad_cast, release.
#pragma once

#include <cstdint>

#include "components/endpoint.h"
#include "net/network_address.h"

class ILusSnmpPacketList;

class ILucFindDeviceSnmp {
public:
    virtual void release() = 0;
    virtual void set_community(const char* text) = 0;
    // As the get-data component's init (message size cap 1400 or 546, SNMPv3
    // target for version 2, SNMPv1 community target otherwise, empty PDU).
    virtual std::int32_t init(const LucEndpoint& endpoint) = 0;
    // Adds the OID with the arc 0 appended; an invalid text -> -2.
    virtual std::int32_t add_oid_string(const char* oid) = 0;
    // GET to the destination; on success *out is a new list (the caller owns
    // it) with one packet per answering address, empty when none answered.
    virtual std::int32_t send_broad_cast(ILusSnmpPacketList** out) = 0;
    virtual std::int32_t get_protocol(const char* address, ILucNetworkAddress::EProtocol* out) = 0;

protected:
    virtual ~ILucFindDeviceSnmp() = default;
};

ILucFindDeviceSnmp* luc_create_find_device_snmp(std::int32_t* status = nullptr);
