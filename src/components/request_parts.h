// What a request component builds for its device: the peer address, the
// community or SNMPv3 target, and the PDU. Shared by the get-data and the
// find-device components.
#pragma once

#include <cstddef>
#include <cstdint>

#include "components/endpoint.h"
#include "framework/owned.h"
#include "framework/status.h"
#include "net/address_service.h"
#include "net/network_address.h"

class ILusPdu;
class ILusCommunityTarget;
class ILusV3Target;
class ILusSnmpTarget;

class CLucRequestParts {
public:
    static constexpr std::size_t kCommunitySize = 256;
    static constexpr unsigned kMaxMessageUdp = 1400;
    static constexpr unsigned kMaxMessageIpx = 546;

    CLucRequestParts();
    // Releases, in order: peer, PDU, community target, SNMPv3 target.
    ~CLucRequestParts();
    CLucRequestParts(const CLucRequestParts&) = delete;
    CLucRequestParts& operator=(const CLucRequestParts&) = delete;

    // Copies at most 255 characters.
    void set_community(const char* text);
    // Peer, target (SNMPv3 for version 2, else SNMPv1 community), message
    // size cap (1400 UDP, 546 IPX, or a smaller requested size), empty PDU.
    // The endpoint's community, when given, replaces the one set before.
    std::int32_t init(const LucEndpoint& endpoint);

    // Adds the OID (with the arc 0 appended when asked) to the PDU, without a
    // value. An invalid text -> -2; before init -> not initialised.
    std::int32_t add_oid(const char* oid, bool append_zero);

    ILusPdu* pdu() const { return m_pdu.get(); }
    // The target of every exchange: SNMPv3 when the version is 2.
    ILusSnmpTarget* current_target() const;
    const char* community() const { return m_community; }

private:
    void release_all();

    luc::Owned<ILusPdu> m_pdu;
    luc::Owned<ILusCommunityTarget> m_community_target;
    luc::Owned<ILusV3Target> m_v3_target;
    luc::Owned<ILucNetworkAddress> m_peer;
    char m_community[kCommunitySize] = {};
    std::int32_t m_version = 0;
};

// A request component answers these calls alike, through its parts.
template <class Interface>
class CLucRequestComponent : public Interface {
public:
    void release() override { delete this; }

    void set_community(const char* text) override { m_parts.set_community(text); }

    std::int32_t init(const LucEndpoint& endpoint) override { return m_parts.init(endpoint); }

    std::int32_t get_protocol(const char* address, ILucNetworkAddress::EProtocol* out) override {
        if (address == nullptr || out == nullptr) return luc::kInvalidArg;
        return luc_address_protocol(address, out);
    }

protected:
    ~CLucRequestComponent() override = default;

    CLucRequestParts m_parts;
};
