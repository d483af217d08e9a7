// Stand-in SNMPv3 session until the Net-SNMP based one replaces this file:
// every operation answers -5 (not supported) without touching the network.
#include <new>

#include "framework/status.h"
#include "snmp/session/v3_session.h"

namespace {

class CLusV3SessionStub final : public ILusSession {
public:
    void release() override { delete this; }
    std::int32_t send_sync(ILusPdu*, ILusSnmpTarget*) override { return luc::kNotSupported; }
    std::int32_t send_sync(ILusSnmpPacket*) override { return luc::kNotSupported; }
    std::int32_t send_broad_cast_sync(ILusSnmpPacket*, ILusSnmpPacketList**) override {
        return luc::kNotSupported;
    }
    std::int32_t send_broad_cast_sync(ILusPdu*, ILusSnmpTarget*, ILusSnmpPacketList**) override {
        return luc::kNotSupported;
    }

private:
    ~CLusV3SessionStub() override = default;
};

}  // namespace

ILusSession* lus_create_v3_request_session(std::int32_t* status) {
    ILusSession* session = new (std::nothrow) CLusV3SessionStub();
    luc::set_status(status, session != nullptr ? luc::kOk : luc::kNoMemory);
    return session;
}
