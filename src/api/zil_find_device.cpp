#include "api/zil_find_device.h"

#include <cstring>
#include <new>

#include "api/zil_protocol.h"
#include "framework/status.h"

namespace {

struct SSupportedDevice {
    const char* prefix;
    const char* model;
};

const SSupportedDevice kSupportedDevices[] = {
    {"1.3.6.1.4.1.297.1.11.93.1.38.4.1", "Lumaset X5120"},
    {"1.3.6.1.4.1.297.1.11.93.1.38.4.1.1", "Lumaset X5120"},
};

bool fits(const char* text, std::size_t size) { return std::strlen(text) < size; }

}  // namespace

const char* zil_find_model_for_oid(const char* oid) {
    if (oid == nullptr) return nullptr;
    for (const SSupportedDevice& row : kSupportedDevices) {
        std::size_t n = std::strlen(row.prefix);
        // A whole arc must match: "...4.1" and "...4.1.7", not "...4.12".
        if (std::strncmp(oid, row.prefix, n) == 0 && (oid[n] == '\0' || oid[n] == '.')) return row.model;
    }
    return nullptr;
}

CZilFindDevice::CZilFindDevice() = default;

CZilFindDevice::~CZilFindDevice() { discard_result(); }

std::int32_t CZilFindDevice::find(const char* destination, std::int32_t transport, std::int32_t version,
                                  const ZilUsmParameters* usm_record, IZilPluginUSM* usm,
                                  const char* community, std::int32_t timeout, std::int32_t retries,
                                  std::int32_t* count) {
    (void)destination, (void)version, (void)usm_record, (void)usm, (void)community;
    (void)timeout, (void)retries, (void)count;
    if (transport == kZilTransportNone) return luc::kNotSupported;  // no transport serves it
    return luc::kNotSupported;  // LEAD: wire the find-device component here (default destination, usm->set, community, send_broad_cast, keep_answer per packet).
}

std::int32_t CZilFindDevice::add_filter(const char* oid_prefix) {
    if (oid_prefix == nullptr || !fits(oid_prefix, kTextSize)) return luc::kInvalidArg;
    for (char* slot : m_filters) {
        if (slot[0] == '\0') {
            std::strcpy(slot, oid_prefix);
            break;
        }
    }
    return luc::kOk;
}

void CZilFindDevice::clear_filters() { std::memset(m_filters, 0, sizeof(m_filters)); }

void CZilFindDevice::reset_position() {
    if (m_has_result) m_position = 0;
}

bool CZilFindDevice::next(char* address, char* model, char* extra, char* oid) {
    if (address == nullptr || model == nullptr || extra == nullptr || oid == nullptr) return false;
    if (!m_has_result || m_count <= 0 || m_position >= m_count || m_position < 0) return false;
    const SDevice* device = m_first;
    for (std::int32_t i = 0; i < m_position && device != nullptr; ++i) device = device->next;
    if (device == nullptr) return false;
    std::memcpy(address, device->address, kTextSize);
    std::memcpy(model, device->model, kTextSize);
    std::memcpy(oid, device->oid, kTextSize);
    extra[0] = '\0';
    ++m_position;
    return true;
}

void CZilFindDevice::begin_result() {
    discard_result();
    m_has_result = true;
}

std::int32_t CZilFindDevice::keep_answer(const char* oid, const char* address) {
    if (!m_has_result) return luc::kNotInitialised;
    if (oid == nullptr) oid = "";
    if (address == nullptr) address = "";
    const char* model = zil_find_model_for_oid(oid);
    if (model == nullptr || !passes_filters(oid)) return luc::kOk;
    // A cut sysObjectID or address would name another device.
    if (!fits(oid, kTextSize) || !fits(address, kTextSize)) return luc::kOk;
    SDevice* device = new (std::nothrow) SDevice{};
    if (device == nullptr) return luc::kNoMemory;
    std::strcpy(device->oid, oid);
    std::strcpy(device->model, model);
    std::strcpy(device->address, address);
    device->next = m_first;
    m_first = device;
    ++m_count;
    return luc::kOk;
}

void CZilFindDevice::discard_result() {
    while (m_first != nullptr) {
        SDevice* next = m_first->next;
        delete m_first;
        m_first = next;
    }
    m_has_result = false;
    m_count = 0;
    m_position = 0;
}

bool CZilFindDevice::passes_filters(const char* oid) const {
    if (m_filters[0][0] == '\0') return true;
    for (const char* slot : m_filters) {
        std::size_t n = std::strlen(slot);
        if (n != 0 && std::strncmp(oid, slot, n) == 0) return true;
    }
    return false;
}
