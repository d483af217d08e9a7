// OBJECT IDENTIFIER values. An OID keeps its dotted decimal text; this second
// interface carries what building request OIDs and walking tables need.
// The ILusValue side of the same object is reached with as_value().
#pragma once

#include <cstddef>
#include <cstdint>

#include "snmp/model/buffer.h"
#include "snmp/model/value.h"

class ILusOid {
public:
    // Relation of this OID to another (textual, byte by byte).
    enum ERelation : std::uint32_t {
        RELATION_EQUAL = 0,        // both texts end together
        RELATION_OTHER_BELOW = 1,  // the other continues with "." after this one
        RELATION_THIS_BELOW = 2,   // this continues with "." after the other
        RELATION_BEFORE = 3,       // this sorts first
        RELATION_AFTER = 4,        // this sorts after
        RELATION_ERROR = 0xFFFFFFFFu,
    };

    virtual ILusOid* clone(std::int32_t* status = nullptr) const = 0;
    // Null -> status -2 and RELATION_ERROR.
    virtual std::uint32_t compare_text(const char* other,
                                       std::int32_t* status = nullptr) const = 0;
    virtual std::uint32_t compare(const ILusOid* other,
                                  std::int32_t* status = nullptr) const = 0;
    // Relation 0 or 2: removes as many leading arcs as `prefix` has; else -2.
    virtual std::int32_t remove_prefix_text(const char* prefix) = 0;
    virtual std::int32_t remove_prefix(const ILusOid* prefix) = 0;
    // Appends "." (when not empty) and the text as given; null or "" -> nothing.
    virtual std::int32_t append_text(const char* arcs) = 0;
    virtual std::int32_t append_arc(std::uint32_t arc) = 0;
    virtual std::int32_t append_oid(const ILusOid* other) = 0;
    // Creates a value of `syntax` from `text` and appends its index form.
    virtual std::int32_t append_index_text(const char* text, std::int32_t syntax,
                                           bool implied) = 0;
    virtual std::int32_t append_index(const ILusValue* value, bool implied) = 0;
    // New OID made of the first `count` arcs (all when count is larger or
    // negative), which are removed from this one.
    virtual ILusOid* pop_head(std::int32_t count, std::int32_t* status = nullptr) = 0;
    virtual std::int32_t pop_head_into(ILusOid* dst, std::int32_t count) = 0;
    // Arc 0, removed; on a read failure nothing is removed and 0xFFFFFFFF returned.
    virtual std::uint32_t pop_arc(std::int32_t* status = nullptr) = 0;
    virtual ILusBuffer* pop_head_text(std::int32_t count,
                                      std::int32_t* status = nullptr) = 0;
    virtual std::int32_t pop_head_into_buffer(ILusBuffer* dst, std::int32_t count) = 0;
    // Reads a value of `syntax` from the leading index arcs and removes them.
    virtual ILusValue* pop_value(std::int32_t syntax, std::int32_t* status, bool implied,
                                 std::int32_t count) = 0;
    virtual std::int32_t pop_index(ILusValue* value, bool implied, std::int32_t count) = 0;
    // Removes arcs start .. start+count-1; a negative count or one reaching
    // past the end removes to the end. Empty OID or start out of range -> -2.
    virtual std::int32_t remove(std::size_t start, std::int32_t count) = 0;
    // Reads a value of `syntax` from the leading index arcs; the OID is unchanged.
    virtual ILusValue* peek_value(std::int32_t syntax, std::int32_t* status,
                                  bool implied) const = 0;
    virtual std::int32_t read_index_into(ILusValue* value, bool implied) const = 0;
    // The OID becomes the value's index form.
    virtual std::int32_t set_from_index(const ILusValue* value, bool implied) = 0;

    // The ILusValue side of this object.
    virtual ILusValue* as_value() = 0;
    virtual const ILusValue* as_value() const = 0;
    // Lends the dotted text (never null).
    virtual const char* text() const = 0;
    // For the decoder, which writes a text straight into the OID: the storage
    // the OID already has (nothing is allocated), room for *capacity
    // characters and a NUL. Its content is undefined until commit_text.
    virtual char* text_room(std::size_t* capacity) = 0;
    // The first `length` characters of the room, `arcs` arcs, become the text.
    virtual void commit_text(std::size_t length, std::size_t arcs) = 0;
    // Deletes the OID (the same as releasing its as_value() side).
    virtual void release() = 0;

    // Shorthands for the value operations used most on OIDs.
    std::size_t length() const { return as_value()->length(); }
    std::uint32_t get_element(std::size_t index, std::int32_t* status = nullptr) const {
        return as_value()->get_element(index, status);
    }
    bool equals(const ILusOid* other) const {
        return other != nullptr && as_value()->equals(other->as_value());
    }

protected:
    virtual ~ILusOid() = default;
};

// An empty OID.
ILusOid* lus_create_oid(std::int32_t* status = nullptr);
// An OID holding `text`, which must be a valid dotted text (else -2).
ILusOid* lus_create_oid_text(const char* text, std::int32_t* status = nullptr);
