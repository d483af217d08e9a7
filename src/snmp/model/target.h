// Targets: where and how a PDU is sent. The common fields live behind
// ILusSnmpTarget; the security data of each kind behind its own interface
// (community text, or User-based Security Model parameters).
#pragma once

#include <cstddef>
#include <cstdint>

#include "net/network_address.h"
#include "snmp/model/buffer.h"

class ILusTransStream;
class ILusCommunityTarget;
class ILusV3Target;

class ILusSnmpTarget {
public:
    enum EVersion : std::int32_t {
        VERSION_NONE = -1,
        VERSION_1 = 0,
        VERSION_2C = 1,
        VERSION_3 = 2,
    };
    enum EKind : std::int32_t {
        KIND_COMMUNITY = 0,
        KIND_V3 = 1,
    };
    // Identifiers of query_interface.
    enum EPart : std::int32_t {
        PART_TARGET = 0,           // ILusSnmpTarget
        PART_COMMON = 1,           // the common part (internal)
        PART_COMMUNITY = 2,        // ILusCommunityTarget
        PART_COMMUNITY_CLASS = 3,  // the community target class (internal)
        PART_V3 = 4,               // ILusV3Target
        PART_V3_CLASS = 5,         // the USM target class (internal)
        PART_V3_MEMO = 6,          // ILusV3PhraseMemo (internal)
    };

    // Community target -> visit_community_target, USM target -> visit_v3_target.
    virtual std::int32_t accept(ILusTransStream* stream) = 0;
    virtual void release() = 0;
    // Community target: drops the community text; USM target: nothing.
    virtual void clear() = 0;
    virtual ILusSnmpTarget* clone(std::int32_t* status = nullptr) const = 0;
    // Address (copied), common fields, then the kind data; null or another
    // kind -> -2 (the common fields may already have been copied).
    virtual std::int32_t copy_from(const ILusSnmpTarget* other) = 0;
    // Same kind and equal kind data; common fields and engine id not compared.
    virtual bool equals(const ILusSnmpTarget* other) const = 0;
    virtual std::int32_t get_kind() const = 0;
    // 0 and the part, or -4 and null (-2 for a null out pointer).
    virtual std::int32_t query_interface(std::int32_t id, void** out) = 0;
    virtual void set_version(std::int32_t version) = 0;
    virtual void set_timeout(std::int32_t timeout_ms) = 0;
    virtual void set_retries(std::int32_t retries) = 0;
    virtual void set_max_message_size(std::size_t size) = 0;
    virtual void set_port(std::uint16_t port) = 0;
    virtual std::int32_t get_version() const = 0;
    virtual std::int32_t get_timeout() const = 0;
    virtual std::int32_t get_retries() const = 0;
    virtual std::size_t get_max_message_size() const = 0;
    virtual std::uint16_t get_port() const = 0;
    // Stores a copy made by the address's own clone (the caller keeps its
    // object); null -> no address. Returns the copy's status; on failure the
    // present address stays.
    virtual std::int32_t set_address(const ILucNetworkAddress* address) = 0;
    // Lends the address (may be null).
    virtual ILucNetworkAddress* get_address() const = 0;

    // Kind interfaces of this object, or null for another kind.
    ILusCommunityTarget* as_community();
    ILusV3Target* as_v3();

protected:
    virtual ~ILusSnmpTarget() = default;
};

class ILusCommunityTarget {
public:
    // Replaces the text by a copy; null -> none; -3 when the copy can't be made.
    virtual std::int32_t set_community(const char* community) = 0;
    // Lends the text, may be null.
    virtual const char* get_community() const = 0;
    virtual void release() = 0;
    // The same object as ILusSnmpTarget.
    virtual ILusSnmpTarget* as_target() = 0;

protected:
    virtual ~ILusCommunityTarget() = default;
};

class ILusV3Target {
public:
    static constexpr std::size_t kMaxSecurityName = 32;

    virtual const char* get_security_name() const = 0;
    virtual std::int32_t get_security_level() const = 0;
    virtual std::int32_t get_auth_protocol() const = 0;
    virtual std::int32_t get_priv_protocol() const = 0;
    virtual const char* get_auth_pass_phrase() const = 0;
    virtual const char* get_priv_pass_phrase() const = 0;
    virtual const char* get_context_name() const = 0;
    // Lends the engine id (never null; empty when not set).
    virtual ILusBuffer* get_engine_id() const = 0;
    // Null -> empty; more than 32 characters -> -2, unchanged.
    virtual std::int32_t set_security_name(const char* name) = 0;
    virtual std::int32_t set_security_level(std::int32_t level) = 0;
    virtual std::int32_t set_auth_protocol(std::int32_t protocol) = 0;
    virtual std::int32_t set_priv_protocol(std::int32_t protocol) = 0;
    virtual std::int32_t set_auth_pass_phrase(const char* phrase) = 0;
    virtual std::int32_t set_priv_pass_phrase(const char* phrase) = 0;
    virtual std::int32_t set_context_name(const char* name) = 0;
    // A null pointer or length 0 -> empty.
    virtual std::int32_t set_engine_id(const void* bytes, std::size_t length) = 0;
    virtual void release() = 0;
    // The same object as ILusSnmpTarget.
    virtual ILusSnmpTarget* as_target() = 0;

protected:
    virtual ~ILusV3Target() = default;
};

// What the SNMPv3 session keeps with a USM target between its requests: the
// digest of the pass phrases that keys its engine cache, so that it is made
// once per target. Forgotten whenever either phrase changes.
class ILusV3PhraseMemo {
public:
    static constexpr std::size_t kDigestSize = 20;
    // False when none is kept.
    virtual bool get_phrase_digest(unsigned char* out) const = 0;
    virtual void set_phrase_digest(const unsigned char* digest) = 0;

protected:
    virtual ~ILusV3PhraseMemo() = default;
};

inline ILusCommunityTarget* ILusSnmpTarget::as_community() {
    void* part = nullptr;
    return query_interface(PART_COMMUNITY, &part) == 0 ? static_cast<ILusCommunityTarget*>(part) : nullptr;
}

inline ILusV3Target* ILusSnmpTarget::as_v3() {
    void* part = nullptr;
    return query_interface(PART_V3, &part) == 0 ? static_cast<ILusV3Target*>(part) : nullptr;
}

// Kind 0 -> a community target; any other kind -> -2. Null and -3 on no memory.
ILusSnmpTarget* lus_create_target(std::int32_t kind, std::int32_t* status = nullptr);
ILusCommunityTarget* lus_create_community_target(std::int32_t* status = nullptr);
ILusV3Target* lus_create_v3_target(std::int32_t* status = nullptr);
