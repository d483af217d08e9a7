// CLucGetData: builds the target and the PDU of one device request and runs
// it through a session dispatcher created for each exchange or walk.
#include "components/get_data.h"

#include <cstring>
#include <new>

#include "framework/status.h"
#include "net/address_service.h"
#include "snmp/model/packet_list.h"
#include "snmp/model/oid.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"
#include "snmp/model/value.h"
#include "snmp/session/session_dispatcher.h"

namespace {

constexpr std::size_t kCommunitySize = 256;
constexpr unsigned kMaxMessageUdp = 1400;
constexpr unsigned kMaxMessageIpx = 546;
constexpr std::int32_t kVersionV3 = 2;
constexpr std::int32_t kErrorNoSuchName = 2;
constexpr std::int32_t kErrorNoAccess = 6;

void copy_community(char (&dest)[kCommunitySize], const char* text) {
    std::size_t n = 0;
    if (text != nullptr) {
        while (n + 1 < kCommunitySize && text[n] != '\0') ++n;
        std::memcpy(dest, text, n);
    }
    dest[n] = '\0';
}

// Numeric order of two dotted OID texts, arc by arc: <0, 0 or >0. (The
// textual relation of ILusOid puts "1.10" before "1.9".)
int compare_arcs(const char* a, const char* b) {
    for (;;) {
        if (*a == '\0' || *b == '\0') return (*a != '\0') - (*b != '\0');
        std::uint64_t x = 0, y = 0;
        while (*a >= '0' && *a <= '9') x = x * 10 + static_cast<std::uint64_t>(*a++ - '0');
        while (*b >= '0' && *b <= '9') y = y * 10 + static_cast<std::uint64_t>(*b++ - '0');
        if (x != y) return x < y ? -1 : 1;
        if (*a == '.') ++a;
        if (*b == '.') ++b;
    }
}

class CLucGetData final : public ILucGetData {
public:
    CLucGetData() { copy_community(m_community, "public"); }

    void release() override { delete this; }

    void set_community(const char* text) override { copy_community(m_community, text); }

    std::int32_t init(const char* address, ILucNetworkAddress::EProtocol protocol, std::uint16_t port,
                      int version, const LucV3Params* params, int timeout, int retries,
                      unsigned max_message_size) override;
    std::int32_t add_oid_string(const char* oid, bool append_zero) override;
    std::int32_t add_oid_integer(const char* oid, const char* index, int value) override;
    std::int32_t set_data() override;
    std::int32_t get_data(ILusObjectList* rows, const char* root) override;
    std::int32_t get_string(char* out, std::size_t size) override;
    std::int32_t get_integers(int* out, int count) override;
    std::int32_t get_integer(int* out) override;
    std::int32_t get_protocol(const char* address, ILucNetworkAddress::EProtocol* out) override {
        if (address == nullptr || out == nullptr) return luc::kInvalidArg;
        return luc_address_protocol(address, out);
    }

private:
    ~CLucGetData() override {
        if (m_peer != nullptr) m_peer->release();
        if (m_pdu != nullptr) m_pdu->release();
        if (m_community_target != nullptr) m_community_target->release();
        if (m_v3_target != nullptr) m_v3_target->release();
    }

    ILusSnmpTarget* current_target() const {
        if (m_version == kVersionV3) return m_v3_target != nullptr ? m_v3_target->as_target() : nullptr;
        return m_community_target != nullptr ? m_community_target->as_target() : nullptr;
    }

    // One request of `type`; the response is written into m_pdu.
    std::int32_t exchange(std::int32_t type);

    ILusPdu* m_pdu = nullptr;
    ILusCommunityTarget* m_community_target = nullptr;
    ILusV3Target* m_v3_target = nullptr;
    ILucNetworkAddress* m_peer = nullptr;
    char m_community[kCommunitySize] = {};
    std::int32_t m_version = 0;
};

std::int32_t CLucGetData::init(const char* address, ILucNetworkAddress::EProtocol protocol, std::uint16_t port,
                               int version, const LucV3Params* params, int timeout, int retries,
                               unsigned max_message_size) {
    std::int32_t status = luc::kOk;
    m_peer = luc_create_network_address(&status);
    if (m_peer == nullptr) return status;
    status = m_peer->set(address, protocol, port);
    if (status != luc::kOk) return status;

    const ILucNetworkAddress::EProtocol used = m_peer->get_protocol();
    const unsigned cap = (used == ILucNetworkAddress::PROTOCOL_UDP || used == ILucNetworkAddress::PROTOCOL_UDP6)
                             ? kMaxMessageUdp
                             : kMaxMessageIpx;
    const unsigned size = (max_message_size == 0 || max_message_size > cap) ? cap : max_message_size;

    m_version = version;
    ILusSnmpTarget* target = nullptr;
    if (version == kVersionV3) {
        m_v3_target = lus_create_v3_target(&status);
        if (m_v3_target == nullptr) return status;
        target = m_v3_target->as_target();
        target->set_timeout(timeout);
        target->set_retries(retries);
        target->set_version(kVersionV3);
        status = target->set_address(m_peer);
        if (status != luc::kOk) return status;
        // Refusals (a user name over 32 characters) leave the field empty.
        const LucV3Params none{};
        const LucV3Params& p = params != nullptr ? *params : none;
        m_v3_target->set_security_name(p.user_name);
        m_v3_target->set_security_level(p.security_level);
        m_v3_target->set_auth_protocol(p.auth_protocol);
        m_v3_target->set_priv_protocol(p.priv_protocol);
        m_v3_target->set_auth_pass_phrase(p.auth_pass_phrase);
        m_v3_target->set_priv_pass_phrase(p.priv_pass_phrase);
        m_v3_target->set_context_name(p.context_name);
    } else {
        m_community_target = lus_create_community_target(&status);
        if (m_community_target == nullptr) return status;
        target = m_community_target->as_target();
        target->set_timeout(timeout);
        target->set_retries(retries);
        target->set_version(ILusSnmpTarget::VERSION_1);
        status = m_community_target->set_community(m_community);
        if (status != luc::kOk) return status;
        status = target->set_address(m_peer);
        if (status != luc::kOk) return status;
    }
    target->set_max_message_size(size);

    m_pdu = lus_create_pdu(&status);
    return status;
}

std::int32_t CLucGetData::add_oid_string(const char* oid, bool append_zero) {
    if (m_pdu == nullptr) return luc::kNotInitialised;
    std::int32_t status = luc::kOk;
    ILusOid* id = lus_create_oid_text(oid, &status);
    if (id == nullptr) return status;
    if (append_zero) {
        status = id->append_text("0");
        if (status != luc::kOk) {
            id->release();
            return status;
        }
    }
    return m_pdu->add(id, nullptr);
}

std::int32_t CLucGetData::add_oid_integer(const char* oid, const char* index, int value) {
    if (m_pdu == nullptr) return luc::kNotInitialised;
    std::int32_t status = luc::kOk;
    ILusOid* id = lus_create_oid_text(oid, &status);
    if (id == nullptr) return status;
    ILusValue* v = lus_create_value_int(value, ILusValue::SYNTAX_INTEGER, &status);
    if (v == nullptr) {
        id->release();
        return status;
    }
    status = id->append_text(index);
    if (status == luc::kOk) return m_pdu->add(id, v);
    id->release();
    v->release();
    return status;
}

std::int32_t CLucGetData::exchange(std::int32_t type) {
    ILusSnmpTarget* target = current_target();
    if (m_pdu == nullptr || target == nullptr) return luc::kNotInitialised;
    m_pdu->set_type(type);
    std::int32_t status = luc::kOk;
    SessionDispatcher* dispatcher = create_session_dispatcher(&status);
    if (dispatcher == nullptr) return status;
    status = dispatcher->send_sync(m_pdu, target);
    dispatcher->release();
    return status;
}

std::int32_t CLucGetData::set_data() {
    const std::int32_t status = exchange(ILusPdu::PDU_SET);
    if (status != luc::kOk) return status;
    const std::int32_t error = m_pdu->get_error_status();
    return (error == kErrorNoSuchName || error == kErrorNoAccess) ? luc::kNotAvailable : luc::kOk;
}

std::int32_t CLucGetData::get_integer(int* out) {
    if (out == nullptr) return luc::kInvalidArg;
    const std::int32_t status = exchange(ILusPdu::PDU_GET);
    if (status != luc::kOk) return status;
    ILusValue* value = nullptr;
    if (!m_pdu->take_front(nullptr, &value) || value == nullptr) return luc::kNotAvailable;
    *out = value->get_int32(nullptr);
    value->release();
    return luc::kOk;
}

std::int32_t CLucGetData::get_integers(int* out, int count) {
    if (out == nullptr && count > 0) return luc::kInvalidArg;
    const std::int32_t status = exchange(ILusPdu::PDU_GET);
    if (status != luc::kOk) return status;
    for (int i = 0; i < count; ++i) {
        ILusValue* value = nullptr;
        if (!m_pdu->take_front(nullptr, &value) || value == nullptr) return luc::kNotAvailable;
        out[i] = value->get_int32(nullptr);
        value->release();
    }
    return luc::kOk;
}

std::int32_t CLucGetData::get_string(char* out, std::size_t size) {
    if (out == nullptr || size == 0) return luc::kInvalidArg;
    const std::int32_t status = exchange(ILusPdu::PDU_GET);
    if (status != luc::kOk) return status;
    ILusValue* value = nullptr;
    if (!m_pdu->take_front(nullptr, &value) || value == nullptr) return luc::kNotAvailable;
    ILusBuffer* text = value->to_text(nullptr);
    if (text != nullptr && text->data() != nullptr) {
        const char* data = text->data();
        std::size_t n = 0;
        while (n + 1 < size && n < text->length() && data[n] != '\0') ++n;
        std::memcpy(out, data, n);
        out[n] = '\0';
    }
    if (text != nullptr) text->release();
    value->release();
    return luc::kOk;
}

std::int32_t CLucGetData::get_data(ILusObjectList* rows, const char* root) {
    ILusSnmpTarget* target = current_target();
    if (m_pdu == nullptr || target == nullptr) return luc::kNotInitialised;
    if (rows == nullptr || root == nullptr) return luc::kInvalidArg;
    std::int32_t status = luc::kOk;
    SessionDispatcher* dispatcher = create_session_dispatcher(&status);
    if (dispatcher == nullptr) return status;
    ILusOid* root_oid = lus_create_oid_text(root, &status);
    if (root_oid == nullptr) {
        dispatcher->release();
        return status;
    }
    // The OID the previous step ended on; a reply that does not move past it
    // (an agent that answers an error and echoes the request) ends the walk.
    ILusOid* previous = nullptr;
    for (;;) {
        m_pdu->set_type(ILusPdu::PDU_GETNEXT);
        status = dispatcher->send_sync(m_pdu, target);
        if (status != luc::kOk) break;
        const std::int32_t error = m_pdu->get_error_status();
        if (error != 0) {
            // noSuchName is how an SNMPv1 agent says that its view has ended.
            if (error != kErrorNoSuchName) status = luc::kNotAvailable;
            break;
        }
        ILusPdu* first = m_pdu->clone(&status);
        if (first == nullptr) break;
        ILusOid* oid = nullptr;
        if (!first->take_front(&oid, nullptr) || oid == nullptr) {
            first->release();
            status = luc::kNotAvailable;
            break;
        }
        first->release();
        const std::uint32_t relation = oid->compare(root_oid, &status);
        if (status != luc::kOk) {
            oid->release();
            break;
        }
        if (relation != ILusOid::RELATION_THIS_BELOW && relation != ILusOid::RELATION_OTHER_BELOW) {
            oid->release();
            break;
        }
        if (previous != nullptr && compare_arcs(oid->text(), previous->text()) <= 0) {
            oid->release();
            break;
        }
        ILusPdu* row = m_pdu->clone(&status);
        if (row == nullptr) {
            oid->release();
            break;
        }
        status = rows->push_back(row);
        if (status != luc::kOk) {
            row->release();
            oid->release();
            break;
        }
        if (previous != nullptr) previous->release();
        previous = oid;
    }
    if (previous != nullptr) previous->release();
    root_oid->release();
    dispatcher->release();
    return status;
}

}  // namespace

ILucGetData* luc_create_get_data(std::int32_t* status) {
    ILucGetData* object = new (std::nothrow) CLucGetData();
    luc::set_status(status, object != nullptr ? luc::kOk : luc::kNoMemory);
    return object;
}
