// CZilDeviceStatus: the opened device's status object. Its count operations
// walk one table and keep the converted records until the next count of the
// same kind; the record operations copy one of them out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/device_endpoint.h"
#include "device/record_list.h"
#include "net/network_address.h"
#include "zil.h"

class CZilRowReader;
class IZilPluginUSM;

class CZilDeviceStatus {
public:
    CZilDeviceStatus();
    ~CZilDeviceStatus();
    CZilDeviceStatus(const CZilDeviceStatus&) = delete;
    CZilDeviceStatus& operator=(const CZilDeviceStatus&) = delete;

    void set_read_community(const char* text);
    void set_write_community(const char* text);
    // Stores the connection data (no traffic) with the opening handle's
    // SNMPv3 cache and socket holder (outliving this object), or null.
    // Protocol other than 1, 2, 4 -> -2.
    std::int32_t init(ILucNetworkAddress::EProtocol protocol, const char* address, IZilPluginUSM* usm,
                      std::int32_t timeout, std::int32_t retries, std::int32_t max_message_size,
                      CLusV3Cache* v3_cache = nullptr, CLusSocketHolder* sockets = nullptr);

    // hrPrinterTable: status and detected error state of its last row.
    std::int32_t get_printer_info(ZilPrinterInfo* out);

    // Table queries: each empties and refills its own list.
    std::int32_t query_storage();
    std::int32_t query_devices();
    std::int32_t query_input_trays();
    std::int32_t query_output_trays();
    std::int32_t query_toners();
    std::int32_t query_alerts();
    // Filter 0 all jobs, 1 those whose int_6_9 is not 17, 2 those where it is.
    std::int32_t query_jobs(std::uint32_t filter);
    // Selector 0 Printer MIB, 1 vendor tables; the value of the last row.
    std::int32_t query_charset(std::uint32_t selector, std::int32_t* out);
    // Vendor string-table text n.v in the job character set.
    std::int32_t lookup_string(std::int32_t n, std::int32_t v, char* out, std::size_t size);
    // SET with the write community that cancels a job.
    std::int32_t cancel_job(const char* job_id);

    // Count functions of the API: empty the list, query, write the count on
    // success. count_jobs reads the job character set first while it is 0.
    std::int32_t count_storage(std::int32_t* count);
    std::int32_t count_devices(std::int32_t* count);
    std::int32_t count_input_trays(std::int32_t* count);
    std::int32_t count_output_trays(std::int32_t* count);
    std::int32_t count_toners(std::int32_t* count);
    std::int32_t count_alerts(std::int32_t* count);
    std::int32_t count_jobs(std::uint32_t filter, std::int32_t* count);
    // ZilGetCharSet: selector above 1 -> -2.
    std::int32_t get_charset(std::uint32_t selector, std::int32_t* out);

    // Record functions: -11 for an index (compared unsigned) outside the list.
    std::int32_t get_storage(std::int32_t index, ZilStorageInfo* out) const { return m_storage.copy_out(index, out); }
    std::int32_t get_device(std::int32_t index, ZilDeviceInfo* out) const { return m_devices.copy_out(index, out); }
    std::int32_t get_input_tray(std::int32_t index, ZilInputTrayInfo* out) const {
        return m_input_trays.copy_out(index, out);
    }
    std::int32_t get_output_tray(std::int32_t index, ZilOutputTrayInfo* out) const {
        return m_output_trays.copy_out(index, out);
    }
    std::int32_t get_toner(std::int32_t index, ZilTonerInfo* out) const { return m_toners.copy_out(index, out); }
    std::int32_t get_alert(std::int32_t index, ZilAlertInfo* out) const { return m_alerts.copy_out(index, out); }
    std::int32_t get_job(std::int32_t index, ZilJobInfo* out) const { return m_jobs.copy_out(index, out); }

    // The same record functions by record type.
    std::int32_t get_record(std::int32_t index, ZilStorageInfo* out) const { return get_storage(index, out); }
    std::int32_t get_record(std::int32_t index, ZilDeviceInfo* out) const { return get_device(index, out); }
    std::int32_t get_record(std::int32_t index, ZilInputTrayInfo* out) const { return get_input_tray(index, out); }
    std::int32_t get_record(std::int32_t index, ZilOutputTrayInfo* out) const { return get_output_tray(index, out); }
    std::int32_t get_record(std::int32_t index, ZilTonerInfo* out) const { return get_toner(index, out); }
    std::int32_t get_record(std::int32_t index, ZilAlertInfo* out) const { return get_alert(index, out); }
    std::int32_t get_record(std::int32_t index, ZilJobInfo* out) const { return get_job(index, out); }

    // Read access for the owner and tests.
    ILucNetworkAddress::EProtocol protocol() const { return m_endpoint.transport(); }
    const char* address() const { return m_endpoint.address(); }
    std::uint16_t port() const { return m_endpoint.port(); }
    const char* read_community() const { return m_read_community_set ? m_read_community : nullptr; }
    const char* write_community() const { return m_write_community; }
    std::int32_t job_charset() const { return m_job_charset; }
    std::int32_t printer_charset() const { return m_printer_charset; }
    // Empties every record list (before the object is destroyed).
    void clear_lists();

private:
    // Walks `columns` and hands each row to `convert`, which appends records,
    // through a reader of its own; a value the reader lost fails the walk.
    template <class F>
    std::int32_t walk_rows(const char* const* columns, std::size_t count, F convert,
                           const char* shared_table = nullptr);
    // The three indexed columns of a job row: the string-table texts they
    // name and the job identifier.
    std::int32_t read_job_strings(CZilRowReader& row, ZilJobInfo* job);

    // The endpoint of a request with the read community.
    LucEndpoint read_endpoint() const { return m_endpoint.with(read_community()); }

    CZilDeviceEndpoint m_endpoint;
    char m_read_community[256] = {};
    bool m_read_community_set = false;
    char m_write_community[256] = {};
    CZilRecordList<ZilStorageInfo> m_storage;
    CZilRecordList<ZilDeviceInfo> m_devices;
    ZilPrinterInfo m_printer = {};
    CZilRecordList<ZilInputTrayInfo> m_input_trays;
    CZilRecordList<ZilOutputTrayInfo> m_output_trays;
    CZilRecordList<ZilTonerInfo> m_toners;
    CZilRecordList<ZilAlertInfo> m_alerts;
    CZilRecordList<ZilJobInfo> m_jobs;
    std::int32_t m_printer_charset = 0;
    std::int32_t m_job_charset = 0;
};

// A new status object, or null with -3.
CZilDeviceStatus* zil_create_device_status(std::int32_t* status = nullptr);
// Empties the record lists, then deletes the object (null: nothing).
void zil_release_device_status(CZilDeviceStatus* status);
