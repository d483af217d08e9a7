// Get-data component: one request or one table walk against one device.
// Order of use: luc_create_get_data, optionally set_community, init, one or
// more add_oid_*, exactly one of set_data/get_data/get_string/get_integers/
// get_integer, release. get_protocol needs no init.
#pragma once

#include <cstddef>
#include <cstdint>

#include "components/endpoint.h"
#include "components/walk_step.h"
#include "net/network_address.h"

class ILusObjectList;

class ILucGetData {
public:
    virtual void release() = 0;
    virtual void set_community(const char* text) = 0;
    // The device to ask; its SNMPv3 cache, if any, must outlive this component.
    virtual std::int32_t init(const LucEndpoint& endpoint) = 0;
    virtual std::int32_t add_oid_string(const char* oid, bool append_zero) = 0;
    virtual std::int32_t add_oid_integer(const char* oid, const char* index, int value) = 0;
    // The walk of get_data lines up the columns of this table (its entry OID)
    // by the first column's row index too; at most kLucWalkMaxSharedTables.
    virtual std::int32_t share_row_index(const char* entry) = 0;
    virtual std::int32_t set_data() = 0;
    // GetNext walk from the columns added (root: the first of them); one PDU
    // per row is appended to rows, its cells lined up as CLucWalkStepper says.
    virtual std::int32_t get_data(ILusObjectList* rows, const char* root) = 0;
    // GET; the text of the first value, cut to `size` bytes with its NUL.
    virtual std::int32_t get_string(char* out, std::size_t size) = 0;
    virtual std::int32_t get_integers(int* out, int count) = 0;
    virtual std::int32_t get_integer(int* out) = 0;
    virtual std::int32_t get_protocol(const char* address, ILucNetworkAddress::EProtocol* out) = 0;

protected:
    virtual ~ILucGetData() = default;
};

// The walk of get_data ends after at most kLucWalkMaxRows rows and
// kLucWalkMaxMilliseconds (-7 and a "walk cut" line on the "Zil" log).
ILucGetData* luc_create_get_data(std::int32_t* status = nullptr);
// The same with other walk limits (tests).
ILucGetData* luc_create_get_data(const LucWalkLimits& limits, std::int32_t* status = nullptr);
