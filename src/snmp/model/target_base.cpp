/*
 * Shared half of the target kinds: it answers the two part ids that all targets have, and replaces
 * or copies the peer address and the common settings, with the fallible address clone done before
 * anything changes.
 */
#include "snmp/model/target_base.h"

#include <utility>

#include "framework/status.h"

std::int32_t CLusSnmpTargetBase::query_interface(std::int32_t id, void** out) {
    if (out == nullptr) return luc::kInvalidArg;
    switch (id) {
    case PART_TARGET:
        *out = static_cast<ILusSnmpTarget*>(this);
        return luc::kOk;
    case PART_COMMON:
        *out = this;
        return luc::kOk;
    default:
        *out = nullptr;
        return luc::kNoInterface;
    }
}

std::int32_t CLusSnmpTargetBase::set_address(const ILucNetworkAddress* address) {
    // Cloned before the old address goes, so a failure keeps the old one and passing this target's
    // own address works. Null clears it.
    luc::Owned<ILucNetworkAddress> copy;
    if (address != nullptr) {
        ILucNetworkAddress* made = nullptr;
        const std::int32_t status = address->clone(&made);
        copy.reset(made);
        if (status != luc::kOk || copy == nullptr) return status != luc::kOk ? status : luc::kNoMemory;
    }
    m_address = std::move(copy);
    return luc::kOk;
}

std::int32_t CLusSnmpTargetBase::copy_common(const ILusSnmpTarget* other) {
    if (other == nullptr) return luc::kInvalidArg;
    // The one step that can fail, so it runs before the plain assignments.
    const std::int32_t status = set_address(other->get_address());
    if (status != luc::kOk) return status;
    m_version = other->get_version();
    m_timeout = other->get_timeout();
    m_retries = other->get_retries();
    m_max_message_size = other->get_max_message_size();
    m_port = other->get_port();
    return luc::kOk;
}
