// One variable binding: an owned OID, an owned value and the per-binding
// status that says, after a reply, which binding the agent's error names.
// Setters take what they are given (releasing what they held); getters lend.
#pragma once

#include <cstdint>

#include "framework/status.h"  // lus::kVarBindOtherError
#include "snmp/model/oid.h"
#include "snmp/model/value.h"

class ILusVarBind {
public:
    virtual void release() = 0;
    // Clones of the OID and value present; the status is not copied.
    virtual ILusVarBind* clone(std::int32_t* status = nullptr) const = 0;
    virtual bool equals(const ILusVarBind* other) const = 0;
    // Stores both; a null value becomes a new NULL value (its creation
    // failure is returned, the binding then has no value).
    virtual std::int32_t set(ILusOid* oid, ILusValue* value) = 0;
    virtual std::int32_t set_pair(ILusOid* oid, ILusValue* value) = 0;
    // Hands out OID and value; a member whose out-pointer is null is released.
    virtual void take(ILusOid** oid, ILusValue** value) = 0;
    virtual void set_oid(ILusOid* oid) = 0;
    virtual void set_value(ILusValue* value) = 0;
    virtual ILusOid* get_oid() const = 0;
    virtual ILusValue* get_value() const = 0;
    virtual std::int32_t get_status() const = 0;
    virtual void set_status(std::int32_t status) = 0;

protected:
    virtual ~ILusVarBind() = default;
};

// An empty binding (no OID, no value, status 0), or null with -3.
ILusVarBind* lus_create_varbind(std::int32_t* status = nullptr);
