// A PDU: its type, the header integers, the owned binding list and, for
// SNMPv1 traps, the time stamp and enterprise. Setters take ownership and
// release what they held; take_* hand the member out; getters lend.
#pragma once

#include <cstdint>

#include "snmp/model/varbind_list.h"

class ILusPdu {
public:
    // The wire tag is 0xA0 plus the type.
    enum EPduType : std::int32_t {
        PDU_NONE = -1,
        PDU_GET = 0,
        PDU_GETNEXT = 1,
        PDU_RESPONSE = 2,
        PDU_SET = 3,
        PDU_TRAP = 4,
        PDU_GETBULK = 5,
        PDU_INFORM = 6,
        PDU_REPORT = 8,
    };

    virtual void release() = 0;
    // Releases list, time stamp and enterprise; type -1, error status -1, index 0.
    virtual void reset() = 0;
    virtual ILusPdu* clone(std::int32_t* status = nullptr) const = 0;
    virtual std::int32_t assign(const ILusPdu* other) = 0;
    // Type, request id, error status and index, clones of the time stamp and
    // enterprise the other has.
    virtual std::int32_t copy_header(const ILusPdu* other) = 0;
    virtual bool equals(const ILusPdu* other) const = 0;
    virtual std::int32_t get_type() const = 0;
    virtual void set_type(std::int32_t type) = 0;
    virtual ILusVarBindList* get_varbind_list() const = 0;
    virtual void set_varbind_list(ILusVarBindList* list) = 0;
    virtual ILusVarBindList* take_varbind_list() = 0;
    // The list is created when absent (-3 when that fails).
    virtual std::int32_t add(ILusOid* oid, ILusValue* value) = 0;
    virtual std::int32_t push_back(ILusVarBind* varbind) = 0;
    virtual std::int32_t add_front(ILusOid* oid, ILusValue* value) = 0;
    virtual std::int32_t push_front(ILusVarBind* varbind) = 0;
    virtual bool take_front(ILusOid** oid, ILusValue** value) = 0;
    virtual ILusVarBind* pop_front() = 0;
    virtual std::int32_t get_request_id() const = 0;
    // For a GetBulkRequest: non-repeaters.
    virtual std::int32_t get_error_status() const = 0;
    // For a GetBulkRequest: max-repetitions. Kept 64 bits wide.
    virtual std::int64_t get_error_index() const = 0;
    virtual void set_request_id(std::int32_t id) = 0;
    virtual void set_error_status(std::int32_t status) = 0;
    virtual void set_error_index(std::int64_t index) = 0;
    virtual ILusValue* get_timestamp() const = 0;
    virtual ILusOid* get_enterprise() const = 0;
    virtual ILusValue* take_timestamp() = 0;
    virtual ILusOid* take_enterprise() = 0;
    // TimeTicks only, else (or null) -2 and nothing changes.
    virtual std::int32_t set_timestamp(ILusValue* value) = 0;
    // OBJECT IDENTIFIER only, else (or null) -2 and nothing changes.
    virtual std::int32_t set_enterprise(ILusValue* value) = 0;

protected:
    virtual ~ILusPdu() = default;
};

// A PDU of type -1 with no list, or null with -3.
ILusPdu* lus_create_pdu(std::int32_t* status = nullptr);
