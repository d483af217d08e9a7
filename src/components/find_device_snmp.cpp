// CLucFindDeviceSnmp: the discovery request, sent as one broadcast exchange.
#include "components/find_device_snmp.h"

#include <new>

#include "components/request_parts.h"
#include "framework/owned.h"
#include "framework/status.h"
#include "net/address_service.h"
#include "snmp/model/oid.h"
#include "snmp/model/packet_list.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"
#include "snmp/session/session_dispatcher.h"

namespace {

// Keeps no dispatcher between calls, unlike CLucGetData; release, set_community, init and
// get_protocol are those of CLucRequestComponent.
class CLucFindDeviceSnmp final : public CLucRequestComponent<ILucFindDeviceSnmp> {
public:
    // The arc 0 turns an object's OID into its scalar instance: "1.3.6.1.2.1.1.2" is asked as
    // "1.3.6.1.2.1.1.2.0".
    std::int32_t add_oid_string(const char* oid) override { return m_parts.add_oid(oid, true); }

    std::int32_t send_broad_cast(ILusSnmpPacketList** out) override {
        if (out == nullptr) return luc::kInvalidArg;
        ILusPdu* pdu = m_parts.pdu();
        ILusSnmpTarget* target = m_parts.current_target();
        if (pdu == nullptr || target == nullptr) return luc::kNotInitialised;
        pdu->set_type(ILusPdu::PDU_GET);
        std::int32_t status = luc::kOk;
        // Lives for this one call, made without the SNMPv3 cache and socket holder that
        // CLucGetData hands over.
        const luc::Owned<SessionDispatcher> dispatcher(create_session_dispatcher(&status));
        if (!dispatcher) return status;
        ILusSnmpPacketList* answers = nullptr;
        status = dispatcher->send_broad_cast_sync(pdu, target, &answers);
        // Takes ownership before the status is looked at, so a list that comes with a failure is
        // freed here and *out stays untouched.
        luc::Owned<ILusSnmpPacketList> list(answers);
        if (status == luc::kOk) *out = list.release();  // the caller's now
        return status;
    }

private:
    ~CLucFindDeviceSnmp() override = default;
};

}  // namespace

ILucFindDeviceSnmp* luc_create_find_device_snmp(std::int32_t* status) {
    ILucFindDeviceSnmp* object = new (std::nothrow) CLucFindDeviceSnmp();
    luc::set_status(status, object != nullptr ? luc::kOk : luc::kNoMemory);
    return object;
}
