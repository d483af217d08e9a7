// Common part of every target kind: version, time-out, retries, maximum
// message size, local port and the owned peer address.
#pragma once

#include "framework/owned.h"
#include "snmp/model/target.h"

// Still abstract: accept, release, clone, copy_from, equals and the kind number are left to the
// concrete kinds. The setters here store what they get without range checks.
class CLusSnmpTargetBase : public ILusSnmpTarget {
public:
    CLusSnmpTargetBase() noexcept = default;
    // Copying goes through clone and copy_from, which can report a failed allocation; a copy
    // constructor could not.
    CLusSnmpTargetBase(const CLusSnmpTargetBase&) = delete;
    CLusSnmpTargetBase& operator=(const CLusSnmpTargetBase&) = delete;

    std::int32_t query_interface(std::int32_t id, void** out) override;
    void set_version(std::int32_t version) override { m_version = version; }
    void set_timeout(std::int32_t timeout_ms) override { m_timeout = timeout_ms; }
    void set_retries(std::int32_t retries) override { m_retries = retries; }
    void set_max_message_size(std::size_t size) override { m_max_message_size = size; }
    void set_port(std::uint16_t port) override { m_port = port; }
    std::int32_t get_version() const override { return m_version; }
    std::int32_t get_timeout() const override { return m_timeout; }
    std::int32_t get_retries() const override { return m_retries; }
    std::size_t get_max_message_size() const override { return m_max_message_size; }
    std::uint16_t get_port() const override { return m_port; }
    std::int32_t set_address(const ILucNetworkAddress* address) override;
    // Borrowed: the target keeps ownership, and a later successful set_address replaces the object
    // behind this pointer.
    ILucNetworkAddress* get_address() const override { return m_address.get(); }

protected:
    // Protected, so holders of a base pointer cannot delete it and must call release().
    ~CLusSnmpTargetBase() override = default;
    // Address, then the common fields of `other`; null -> -2.
    std::int32_t copy_common(const ILusSnmpTarget* other);

private:
    std::int32_t m_version = VERSION_NONE;
    std::int32_t m_timeout = -1;
    std::int32_t m_retries = 0;
    std::size_t m_max_message_size = 0;
    // Null until set_address receives an address.
    luc::Owned<ILucNetworkAddress> m_address;
    std::uint16_t m_port = 0;
};
