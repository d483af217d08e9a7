/*
 * Sends one broadcast request for the sysObjectID and keeps the devices of the supported family
 * that answer. find() prepares a fresh component, sends, and passes the answer list to
 * keep_answers(), which feeds keep_answer() one packet at a time; next() later reads the kept
 * devices one by one. The result flag, count, position and linked list are reset together by
 * discard_result(), so a discovery that fails after preparation leaves an empty result. Filters
 * and the community live outside that result and carry over from one discovery to the next.
 */
#include "api/zil_find_device.h"

#include <cstring>
#include <new>

#include "api/zil_protocol.h"
#include "components/find_device_snmp.h"
#include "device/device_request.h"
#include "device/usm_plugin.h"
#include "framework/log.h"
#include "framework/status.h"
#include "snmp/model/packet_list.h"
#include "snmp/model/value.h"

namespace {

struct SSupportedDevice {
    const char* prefix;
    const char* model;
};

const SSupportedDevice kSupportedDevices[] = {
    {"1.3.6.1.4.1.297.1.11.93.1.38.4.1", "Lumaset X5120"},
    {"1.3.6.1.4.1.297.1.11.93.1.38.4.1.1", "Lumaset X5120"},
};

constexpr char kSysObjectId[] = "1.3.6.1.2.1.1.2";

// Strictly less, to leave room for the terminator: 63 characters fit a 64-byte field, 64 do not.
bool fits(const char* text, std::size_t size) { return std::strlen(text) < size; }

void log_step(const char* step) { luc_log("Zil", LOG_ERROR, "%s", step); }

// Where a discovery goes when the caller names no destination. IPX has no
// default of its own: the IPv4 text makes the protocol check refuse it.
const char* default_destination(std::int32_t transport) {
    // ff02::1 is the IPv6 all-nodes multicast address on the local link, since IPv6 has no
    // broadcast. A transport without a case here yields null, which find() answers with
    // kNotSupported.
    switch (transport) {
    case kZilTransportUdp:
    case kZilTransportIpx: return "255.255.255.255";
    case kZilTransportUdp6: return "ff02::1";
    default: return nullptr;
    }
}

// Text form of the first value of an answer (its sysObjectID); null when the
// answer has none, or (with *status -3) when memory ran out.
luc::Owned<ILusBuffer> first_value_text(const ILusPdu* pdu, std::int32_t* status) {
    if (pdu == nullptr) return nullptr;
    const ILusVarBindList* bindings = pdu->get_varbind_list();
    if (bindings == nullptr || bindings->count() == 0) return nullptr;
    const ILusVarBind* first = bindings->at(0);
    if (first == nullptr || first->get_value() == nullptr) return nullptr;
    std::int32_t text_status = luc::kOk;
    luc::Owned<ILusBuffer> text(first->get_value()->to_text(&text_status));
    if (!text || text_status == luc::kNoMemory) {
        // Not an answer without a sysObjectID: the device would be dropped silently.
        *status = luc::kNoMemory;
        return nullptr;
    }
    return text;
}

}  // namespace

const char* zil_find_model_for_oid(const char* oid) {
    if (oid == nullptr) return nullptr;
    for (const SSupportedDevice& row : kSupportedDevices) {
        // Once n characters have matched, oid is at least n long, so oid[n] is a character or the
        // terminator and can be read.
        std::size_t n = std::strlen(row.prefix);
        // A whole arc must match: "...4.1" and "...4.1.7", not "...4.12".
        if (std::strncmp(oid, row.prefix, n) == 0 && (oid[n] == '\0' || oid[n] == '.')) return row.model;
    }
    return nullptr;
}

CZilFindDevice::CZilFindDevice() = default;

CZilFindDevice::~CZilFindDevice() { discard_result(); }

// Arguments are checked before anything changes; after that the plug-in and the stored community
// are updated, then the old result goes. *count is written once the component is initialised, so
// an earlier error leaves the caller's value alone.
std::int32_t CZilFindDevice::find(const char* destination, std::int32_t transport, std::int32_t version,
                                  const ZilUsmParameters* usm_record, IZilPluginUSM* usm,
                                  const char* community, std::int32_t timeout, std::int32_t retries,
                                  std::int32_t* count) {
    if (count == nullptr || usm == nullptr) return luc::kInvalidArg;
    if (destination == nullptr) destination = default_destination(transport);
    if (destination == nullptr) return luc::kNotSupported;  // no transport serves it

    usm->set(version, usm_record);
    if (community != nullptr && community[0] != '\0') {
        // strncpy adds no terminator when the text fills the range, hence the one written by hand.
        // The text is kept in a member because the endpoint holds a pointer to it, not a copy.
        std::strncpy(m_community, community, kCommunitySize - 1);
        m_community[kCommunitySize - 1] = '\0';
    }

    // Preparation: the previous component and result go first, so a failed
    // discovery leaves nothing to read.
    m_pFindDeviceSnmp.reset();
    discard_result();

    std::int32_t status = luc::kOk;
    m_pFindDeviceSnmp.reset(luc_create_find_device_snmp(&status));
    if (!m_pFindDeviceSnmp) {
        log_step("luc_create_find_device_snmp()");
        return status != luc::kOk ? status : luc::kNoMemory;
    }
    ILucNetworkAddress::EProtocol protocol = ILucNetworkAddress::PROTOCOL_NONE;
    status = m_pFindDeviceSnmp->get_protocol(destination, &protocol);
    if (status != luc::kOk) return status;
    if (static_cast<std::int32_t>(protocol) != transport) return luc::kInvalidArg;
    LucEndpoint endpoint;
    endpoint.address = destination;
    endpoint.transport = protocol;
    endpoint.port = zil_transport_port(transport);
    endpoint.community = m_community[0] != '\0' ? m_community : nullptr;
    endpoint.timeout = timeout;
    endpoint.retries = retries;
    zil_read_usm(usm, &endpoint);
    status = m_pFindDeviceSnmp->init(endpoint);
    if (status != luc::kOk) {
        log_step("m_pFindDeviceSnmp->init()");
        return status;
    }
    // From here an empty result is a valid one: a discovery nobody answers returns kOk with count
    // 0. keep_answer() refuses to work before this call.
    begin_result();

    // Collection.
    *count = 0;
    status = m_pFindDeviceSnmp->add_oid_string(kSysObjectId);
    if (status != luc::kOk) {
        log_step("m_pFindDeviceSnmp->add_oid_string()");
        discard_result();
        return status;
    }
    ILusSnmpPacketList* answers = nullptr;
    status = m_pFindDeviceSnmp->send_broad_cast(&answers);
    if (status != luc::kOk) {
        log_step("m_pFindDeviceSnmp->send_broad_cast()");
        discard_result();
        return status;
    }
    if (answers == nullptr) return luc::kOk;
    status = keep_answers(luc::Owned<ILusSnmpPacketList>(answers));
    if (status != luc::kOk) {
        discard_result();
        return status;
    }
    *count = m_count;
    return luc::kOk;
}

std::int32_t CZilFindDevice::keep_answers(luc::Owned<ILusSnmpPacketList> answers) {
    std::int32_t status = luc::kOk;
    ILusListIterator* it = answers->begin(&status);
    if (it == nullptr) return status != luc::kOk ? status : luc::kNoMemory;
    for (ILusSnmpPacket* packet = answers->get(it); packet != nullptr && status == luc::kOk;
         answers->advance(it), packet = answers->get(it)) {
        // The text is held for this pass of the loop, long enough because keep_answer() copies it.
        // A null text becomes an empty one, which matches no model row and is dropped.
        const luc::Owned<ILusBuffer> oid = first_value_text(packet->get_pdu(), &status);
        // A break, not a return: the iterator must still be given back to the list below.
        if (status != luc::kOk) break;
        const char* address = nullptr;
        if (ILusSnmpTarget* target = packet->get_target(); target != nullptr) {
            if (const ILucNetworkAddress* peer = target->get_address(); peer != nullptr) {
                address = peer->get_address_text();
            }
        }
        status = keep_answer(oid != nullptr ? oid->data() : "", address);
    }
    answers->release_iterator(it);
    return status;
}

// An empty prefix leaves its slot free, so it adds no filter. With all 50 slots used the loop ends
// without a copy and the status is still kOk.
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

// Walks from the head on each call; at position 2 it follows two links. Devices are added in
// front, so answers kept as A, B, C are read as C, B, A.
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

// Dropped answers return kOk, because any other status would stop keep_answers() and make find()
// discard the devices already kept.
std::int32_t CZilFindDevice::keep_answer(const char* oid, const char* address) {
    if (!m_has_result) return luc::kNotInitialised;
    if (oid == nullptr) oid = "";
    if (address == nullptr) address = "";
    const char* model = zil_find_model_for_oid(oid);
    if (model == nullptr || !passes_filters(oid)) return luc::kOk;
    // A cut sysObjectID or address would name another device.
    if (!fits(oid, kTextSize) || !fits(address, kTextSize)) return luc::kOk;
    // One device per address text: answers from other ports of a host that
    // is already kept could not be told apart by the caller.
    for (const SDevice* known = m_first; known != nullptr; known = known->next) {
        if (std::strcmp(known->address, address) == 0) return luc::kOk;
    }
    // The braces zero the fields, so next() can copy all 64 bytes without passing on stale memory.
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
    // add_filter() fills the first free slot and clearing empties all of them, so an empty first
    // slot means no filter is set and each OID passes.
    if (m_filters[0][0] == '\0') return true;
    for (const char* slot : m_filters) {
        std::size_t n = std::strlen(slot);
        // An empty slot must be skipped, as a comparison over 0 characters matches everything.
        // Prefixes are plain text, not whole arcs: "1.3.6.1.4.1.29" also passes "1.3.6.1.4.1.297".
        if (n != 0 && std::strncmp(oid, slot, n) == 0) return true;
    }
    return false;
}
