// The request preamble shared by the option classes and the status object:
// create a get-data component, init it with the device's endpoint (community
// included), add the OIDs, run one operation, release. Failures are
// logged under the name of the failed step (module "Zil", error level).
#pragma once

#include <cstddef>
#include <cstdint>

#include "components/get_data.h"
#include "components/endpoint.h"
#include "framework/owned.h"
#include "net/network_address.h"

class ILusObjectList;
class ILusPdu;
class ILusListIterator;

class IZilPluginUSM;

// The agent's port for a transport: 161 for UDP over IPv4 and IPv6, the IPX
// socket 36879; false for any other transport.
bool zil_agent_port(std::int32_t protocol, std::uint16_t* port);

// The SNMP version and SNMPv3 parameters that the plug-in holds for the next
// request, into the endpoint. The texts stay owned by the plug-in.
void zil_read_usm(IZilPluginUSM* usm, LucEndpoint* out);

// Steps up to the OIDs: a ready component, or null with the logged status.
ILucGetData* zil_begin_request(const LucEndpoint& endpoint, const char* const* oids, std::size_t count,
                               bool append_zero, std::int32_t* status);

// GET of one OID; the text cut to `size`. A failure of the GET itself is
// logged as "pGetData->get_data()" only when `log_failure` is set.
std::int32_t zil_get_string(const LucEndpoint& endpoint, const char* oid, bool append_zero, char* out,
                            std::size_t size, bool log_failure);
// GET of one OID read as a signed integer (failure logged).
std::int32_t zil_get_integer(const LucEndpoint& endpoint, const char* oid, bool append_zero, int* out);
// One GET of several OIDs, the first `count` values as signed integers.
std::int32_t zil_get_integers(const LucEndpoint& endpoint, const char* const* oids, std::size_t oid_count,
                              bool append_zero, int* out, int count);

// The rows of one GetNext walk, released with this object.
class CZilTableRows {
public:
    CZilTableRows();
    ~CZilTableRows();
    CZilTableRows(const CZilTableRows&) = delete;
    CZilTableRows& operator=(const CZilTableRows&) = delete;

    // Walks the columns (root: the first); a failure keeps no rows. The
    // columns of `shared_table` (an entry OID), if any, share the first
    // column's row index.
    std::int32_t walk(const LucEndpoint& endpoint, const char* const* columns, std::size_t count,
                      const char* shared_table = nullptr);
    // Lends the next row in table order, or null after the last.
    ILusPdu* next();
    std::size_t count() const;

private:
    void reset();

    luc::Owned<ILusObjectList> m_rows;
    ILusListIterator* m_it = nullptr;
    bool m_started = false;
};
