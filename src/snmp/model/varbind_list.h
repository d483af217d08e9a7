// Ordered list of owned bindings, with the surgery the sessions need to split
// a request (take_head). Positions count from 0; the error index of set_error
// counts from 1. On failure nothing handed in is taken over.
#pragma once

#include <cstddef>
#include <cstdint>

#include "snmp/model/varbind.h"

class ILusVarBindList {
public:
    virtual void release() = 0;
    virtual ILusVarBindList* clone(std::int32_t* status = nullptr) const = 0;
    virtual bool equals(const ILusVarBindList* other) const = 0;
    virtual std::size_t count() const = 0;
    // New binding set(oid, value) appended; null OID -> -2.
    virtual std::int32_t add(ILusOid* oid, ILusValue* value) = 0;
    virtual std::int32_t push_back(ILusVarBind* varbind) = 0;
    virtual std::int32_t add_front(ILusOid* oid, ILusValue* value) = 0;
    virtual std::int32_t push_front(ILusVarBind* varbind) = 0;
    // Hands the binding out, or releases it when `out` is null; bad index -> -2.
    virtual std::int32_t remove(std::size_t index, ILusVarBind** out) = 0;
    // Removes the first binding and hands out its members; false when empty.
    virtual bool take_front(ILusOid** oid, ILusValue** value) = 0;
    virtual ILusVarBind* pop_front() = 0;
    virtual ILusVarBind* at(std::size_t index) const = 0;
    // Clones of start .. start+n-1 (stopping at the end); start >= count -> -2.
    virtual ILusVarBindList* sub_list(std::size_t start, std::size_t n,
                                      std::int32_t* status = nullptr) const = 0;
    // Moves the first min(n, count) bindings into a new list.
    virtual ILusVarBindList* take_head(std::size_t n, std::int32_t* status = nullptr) = 0;
    // Binding at position error_index (from 1) gets error_status, the others 100.
    virtual void set_error(std::int32_t error_status, std::int64_t error_index) = 0;
    virtual void set_status_all(std::int32_t status) = 0;

protected:
    virtual ~ILusVarBindList() = default;
};

// An empty list, or null with -3.
ILusVarBindList* lus_create_varbind_list(std::int32_t* status = nullptr);
