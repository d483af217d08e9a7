// One message in object form: an owned PDU and an owned target, each may be
// absent. To use objects that belong to somebody else for one call, put them
// in and take them out again with take_pdu/take_target before release().
#pragma once

#include <cstdint>

#include "snmp/model/pdu.h"
#include "snmp/model/target.h"

class ILusSnmpPacket {
public:
    virtual void release() = 0;
    // Clones of the target and PDU present; a failing clone leaves nothing.
    virtual ILusSnmpPacket* clone(std::int32_t* status = nullptr) const = 0;
    // PDUs equal (or both absent) and targets equal (or both absent).
    virtual bool equals(const ILusSnmpPacket* other) const = 0;
    virtual void set_target(ILusSnmpTarget* target) = 0;
    virtual void set_pdu(ILusPdu* pdu) = 0;
    virtual ILusSnmpTarget* take_target() = 0;
    virtual ILusPdu* take_pdu() = 0;
    virtual ILusSnmpTarget* get_target() const = 0;
    virtual ILusPdu* get_pdu() const = 0;

protected:
    virtual ~ILusSnmpPacket() = default;
};

// An empty packet, or null with -3.
ILusSnmpPacket* lus_create_packet(std::int32_t* status = nullptr);
