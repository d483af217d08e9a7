/*
 * Runs the SNMP requests of the device classes, either as a few values read at once or as a table
 * walked whole and then read row by row. Each request starts in zil_begin_request, which creates,
 * initialises and loads a request object; the helpers then fetch from it and free it on return.
 * CZilTableRows keeps the fetched rows and one iterator over them, so walk must succeed before
 * next yields anything.
 */
#include "device/device_request.h"

#include "device/usm_plugin.h"
#include "framework/log.h"
#include "framework/owned.h"
#include "framework/status.h"
#include "snmp/model/packet_list.h"

namespace {

void log_step(const char* step, std::int32_t status) {
    (void)status;  // the line shows the step name alone
    luc_log("Zil", LOG_ERROR, "%s", step);
}

}  // namespace

// *port is written only for a known protocol, so the result must be checked before the port is
// used.
bool zil_agent_port(std::int32_t protocol, std::uint16_t* port) {
    switch (protocol) {
        case ILucNetworkAddress::PROTOCOL_UDP:
        case ILucNetworkAddress::PROTOCOL_UDP6: *port = 161; return true;
        case ILucNetworkAddress::PROTOCOL_IPX: *port = 36879; return true;
        default: return false;
    }
}

// The pointers are taken over without copying the texts, so the plug-in must outlive the endpoint
// filled here.
void zil_read_usm(IZilPluginUSM* usm, LucEndpoint* out) {
    out->version = usm->get_version();
    LucV3Params& p = out->v3;
    p.user_name = usm->get_user_name();
    p.security_level = usm->get_security_level();
    p.auth_protocol = usm->get_auth_protocol();
    p.priv_protocol = usm->get_priv_protocol();
    p.auth_pass_phrase = usm->get_auth_pass_phrase();
    p.priv_pass_phrase = usm->get_priv_pass_phrase();
    p.context_name = usm->get_context_name();
}

ILucGetData* zil_begin_request(const LucEndpoint& c, const char* const* oids, std::size_t count,
                               bool append_zero, std::int32_t* status) {
    std::int32_t st = luc::kOk;
    // The owner frees the request object on each early return below, so a caller gets either a
    // fully loaded request or null with the reason in *status.
    luc::Owned<ILucGetData> data(luc_create_get_data(&st));
    if (!data) {
        log_step("luc_create_get_data()", st);
        luc::set_status(status, st);
        return nullptr;
    }
    st = data->init(c);
    if (st != luc::kOk) {
        log_step("pGetData->init()", st);
        luc::set_status(status, st);
        return nullptr;
    }
    for (std::size_t i = 0; i < count; ++i) {
        st = data->add_oid_string(oids[i], append_zero);
        if (st != luc::kOk) {
            log_step("pGetData->add_oid_string()", st);
            luc::set_status(status, st);
            return nullptr;
        }
    }
    luc::set_status(status, luc::kOk);
    return data.release();  // the caller's
}

std::int32_t zil_get_string(const LucEndpoint& c, const char* oid, bool append_zero, char* out,
                            std::size_t size, bool log_failure) {
    // &oid lets the single OID pass as an array of one.
    std::int32_t status = luc::kOk;
    const luc::Owned<ILucGetData> data(zil_begin_request(c, &oid, 1, append_zero, &status));
    if (!data) return status;
    status = data->get_string(out, size);
    if (status != luc::kOk && log_failure) log_step("pGetData->get_data()", status);
    return status;
}

std::int32_t zil_get_integer(const LucEndpoint& c, const char* oid, bool append_zero, int* out) {
    std::int32_t status = luc::kOk;
    const luc::Owned<ILucGetData> data(zil_begin_request(c, &oid, 1, append_zero, &status));
    if (!data) return status;
    status = data->get_integer(out);
    if (status != luc::kOk) log_step("pGetData->get_data()", status);
    return status;
}

std::int32_t zil_get_integers(const LucEndpoint& c, const char* const* oids, std::size_t oid_count,
                              bool append_zero, int* out, int count) {
    std::int32_t status = luc::kOk;
    const luc::Owned<ILucGetData> data(zil_begin_request(c, oids, oid_count, append_zero, &status));
    if (!data) return status;
    status = data->get_integers(out, count);
    if (status != luc::kOk) log_step("pGetData->get_data()", status);
    return status;
}

CZilTableRows::CZilTableRows() = default;

CZilTableRows::~CZilTableRows() { reset(); }

// The iterator is given back to the list that made it, so this has to happen before the list is
// released. Calling it again does nothing more.
void CZilTableRows::reset() {
    if (m_rows != nullptr && m_it != nullptr) m_rows->release_iterator(m_it);
    m_rows.reset();
    m_it = nullptr;
    m_started = false;
}

std::int32_t CZilTableRows::walk(const LucEndpoint& c, const char* const* columns, std::size_t count,
                                 const char* shared_table) {
    // Old rows go first, so after a failed walk next() returns null instead of rows from an
    // earlier table.
    reset();
    if (columns == nullptr || count == 0) return luc::kInvalidArg;
    std::int32_t status = luc::kOk;
    const luc::Owned<ILucGetData> data(zil_begin_request(c, columns, count, false, &status));
    if (!data) return status;
    if (shared_table != nullptr) {
        status = data->share_row_index(shared_table);
        if (status != luc::kOk) return status;
    }
    m_rows.reset(lus_create_object_list(&status));
    if (!m_rows) return status;
    // The rows are stored in m_rows, so they remain readable after the request object is freed at
    // the end of this function.
    status = data->get_data(m_rows.get(), columns[0]);
    if (status != luc::kOk) {
        log_step("pGetData->get_data()", status);
        reset();
        return status;
    }
    m_it = m_rows->begin(&status);
    if (m_it == nullptr) {
        reset();
        return status;
    }
    return luc::kOk;
}

ILusPdu* CZilTableRows::next() {
    if (m_rows == nullptr || m_it == nullptr) return nullptr;
    // The iterator already stands on the first row after walk, so the first call must not advance:
    // call 1 returns row 1, call 2 moves on and returns row 2. Loops such as the one in read_rows
    // end when get returns null.
    if (m_started) m_rows->advance(m_it);
    m_started = true;
    return m_rows->get(m_it);
}

std::size_t CZilTableRows::count() const { return m_rows != nullptr ? m_rows->count() : 0; }
