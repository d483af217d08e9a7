// Discovery object of a handle: the caller's OID filters, the devices kept by
// the last discovery and the read position over them.
#pragma once

#include <cstdint>

#include "framework/owned.h"
#include "zil.h"

class ILucFindDeviceSnmp;
class ILusSnmpPacketList;
class IZilPluginUSM;

class CZilFindDevice {
public:
    enum : std::int32_t { kMaxFilters = 50, kTextSize = 64, kCommunitySize = 256 };

    struct SDevice {
        char oid[kTextSize];
        char model[kTextSize];
        char address[kTextSize];
        SDevice* next;
    };

    CZilFindDevice();
    ~CZilFindDevice();
    CZilFindDevice(const CZilFindDevice&) = delete;
    CZilFindDevice& operator=(const CZilFindDevice&) = delete;

    // One discovery. `transport` is already mapped; `community` is the
    // handle's find community (empty keeps the last one given).
    std::int32_t find(const char* destination, std::int32_t transport, std::int32_t version,
                      const ZilUsmParameters* usm_record, IZilPluginUSM* usm, const char* community,
                      std::int32_t timeout, std::int32_t retries, std::int32_t* count);

    // Copies the prefix into the first free slot; dropped when all are used.
    // A prefix that does not fit a slot → -2.
    std::int32_t add_filter(const char* oid_prefix);
    void clear_filters();
    void reset_position();
    // Copies the device at the read position and advances; false at the end.
    bool next(char* address, char* model, char* extra, char* oid);

    // Collection of one answer: starts an empty result, then keeps the answer
    // in front when its sysObjectID is of the supported family and passes the
    // filters, and no device of the same address text is kept yet. Texts that
    // do not fit their fields drop the answer.
    void begin_result();
    std::int32_t keep_answer(const char* oid, const char* address);
    std::int32_t count() const { return m_has_result ? m_count : 0; }
    const char* community() const { return m_community; }

private:
    void discard_result();
    // keep_answer for every packet of a discovery's answer list, in list
    // order; the list goes with the call.
    std::int32_t keep_answers(luc::Owned<ILusSnmpPacketList> answers);
    bool passes_filters(const char* oid) const;

    luc::Owned<ILucFindDeviceSnmp> m_pFindDeviceSnmp;  // of the last discovery
    bool m_has_result = false;
    std::int32_t m_count = 0;
    std::int32_t m_position = 0;
    SDevice* m_first = nullptr;
    char m_filters[kMaxFilters][kTextSize] = {};
    char m_community[kCommunitySize] = {};
};

// Model name of the supported-device table row that `oid` belongs to, or null.
const char* zil_find_model_for_oid(const char* oid);
