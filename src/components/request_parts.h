// What a request component builds for its device: the peer address, the
// community or SNMPv3 target, and the PDU. Shared by the get-data and the
// find-device components.
#pragma once

#include <cstddef>
#include <cstdint>

#include "components/v3_params.h"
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
    std::int32_t init(const char* address, ILucNetworkAddress::EProtocol protocol, std::uint16_t port, int version,
                      const LucV3Params* params, int timeout, int retries, unsigned max_message_size);

    ILusPdu* pdu() const { return m_pdu; }
    // The target of every exchange: SNMPv3 when the version is 2.
    ILusSnmpTarget* current_target() const;
    const char* community() const { return m_community; }

private:
    void release_all();

    ILusPdu* m_pdu = nullptr;
    ILusCommunityTarget* m_community_target = nullptr;
    ILusV3Target* m_v3_target = nullptr;
    ILucNetworkAddress* m_peer = nullptr;
    char m_community[kCommunitySize] = {};
    std::int32_t m_version = 0;
};
