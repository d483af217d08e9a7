// CLucFindDeviceSnmp: the discovery request, sent as one broadcast exchange.
#include "components/find_device_snmp.h"

#include <new>

#include "components/request_parts.h"
#include "framework/status.h"
#include "net/address_service.h"
#include "snmp/model/oid.h"
#include "snmp/model/packet_list.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"
#include "snmp/session/session_dispatcher.h"

namespace {

class CLucFindDeviceSnmp final : public ILucFindDeviceSnmp {
public:
    void release() override { delete this; }

    void set_community(const char* text) override { m_parts.set_community(text); }

    std::int32_t init(const char* address, ILucNetworkAddress::EProtocol protocol, std::uint16_t port,
                      int version, const LucV3Params* params, int timeout, int retries,
                      unsigned max_message_size) override {
        return m_parts.init(address, protocol, port, version, params, timeout, retries, max_message_size);
    }

    std::int32_t add_oid_string(const char* oid) override {
        if (m_parts.pdu() == nullptr) return luc::kNotInitialised;
        std::int32_t status = luc::kOk;
        ILusOid* id = lus_create_oid_text(oid, &status);
        if (id == nullptr) return status;
        status = id->append_text("0");
        if (status != luc::kOk) {
            id->release();
            return status;
        }
        return m_parts.pdu()->add(id, nullptr);
    }

    std::int32_t send_broad_cast(ILusSnmpPacketList** out) override {
        if (out == nullptr) return luc::kInvalidArg;
        ILusPdu* pdu = m_parts.pdu();
        ILusSnmpTarget* target = m_parts.current_target();
        if (pdu == nullptr || target == nullptr) return luc::kNotInitialised;
        pdu->set_type(ILusPdu::PDU_GET);
        std::int32_t status = luc::kOk;
        SessionDispatcher* dispatcher = create_session_dispatcher(&status);
        if (dispatcher == nullptr) return status;
        ILusSnmpPacketList* list = nullptr;
        status = dispatcher->send_broad_cast_sync(pdu, target, &list);
        if (status == luc::kOk) {
            *out = list;
        } else if (list != nullptr) {
            list->release();
        }
        dispatcher->release();
        return status;
    }

    std::int32_t get_protocol(const char* address, ILucNetworkAddress::EProtocol* out) override {
        if (address == nullptr || out == nullptr) return luc::kInvalidArg;
        return luc_address_protocol(address, out);
    }

private:
    ~CLucFindDeviceSnmp() override = default;

    CLucRequestParts m_parts;
};

}  // namespace

ILucFindDeviceSnmp* luc_create_find_device_snmp(std::int32_t* status) {
    ILucFindDeviceSnmp* object = new (std::nothrow) CLucFindDeviceSnmp();
    luc::set_status(status, object != nullptr ? luc::kOk : luc::kNoMemory);
    return object;
}
