// Helpers of the session tests: owned model objects and request builders.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/network_address.h"
#include "snmp/model/oid.h"
#include "snmp/model/packet.h"
#include "snmp/model/packet_list.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"
#include "snmp/model/value.h"
#include "snmp/model/varbind.h"
#include "snmp/session/session.h"
#include "framework/owned.h"

namespace session_test {

using luc::Owned;

using Pdu = Owned<ILusPdu>;
using Target = Owned<ILusSnmpTarget>;
using PacketList = Owned<ILusSnmpPacketList>;
using Session = Owned<ILusSession>;
using Address = Owned<ILucNetworkAddress>;

inline Address address(const std::string& text, std::uint16_t port) {
    return Address(luc_create_network_address_from_text(text.c_str(), port));
}

// The defaults describe a complete target, so a test states only what it is about. Tests that
// expect an answer must set the port to that of their agent, because 161 is just a placeholder for
// targets that are refused before sending.
struct TargetSpec {
    std::string host = "127.0.0.1";
    std::uint16_t port = 161;
    std::int32_t version = ILusSnmpTarget::VERSION_2C;
    std::string community = "public";
    std::int32_t timeout_ms = 300;
    std::int32_t retries = 0;
    std::size_t max_message_size = 1400;
};

// Returns a null handle if the factory fails. Otherwise `community` and the handle refer to one
// object, which only the handle releases; settings particular to communities go through the first,
// common ones through the second.
inline Target community_target(const TargetSpec& conf) {
    ILusCommunityTarget* community = lus_create_community_target();
    if (community == nullptr) return nullptr;
    Target target(community->as_target());
    community->set_community(conf.community.c_str());
    target->set_version(conf.version);
    target->set_timeout(conf.timeout_ms);
    target->set_retries(conf.retries);
    target->set_max_message_size(conf.max_message_size);
    Address peer = address(conf.host, conf.port);
    // The address is passed without giving up ownership, and `peer` releases its own hold on
    // return, so the target has to keep the address by itself.
    target->set_address(peer.get());
    return target;
}

// A community target for an agent on 127.0.0.1:port.
inline Target local_target(std::uint16_t port, std::int32_t timeout_ms, std::int32_t retries,
                           std::size_t max_size = 1400) {
    TargetSpec conf;
    conf.port = port;
    conf.timeout_ms = timeout_ms;
    conf.retries = retries;
    conf.max_message_size = max_size;
    return community_target(conf);
}

// A PDU of `type` with one binding per OID, each with a NULL value (or the
// given value for a SET).
inline Pdu request(std::int32_t type, const std::vector<std::string>& oids, ILusValue* value = nullptr) {
    Pdu pdu(lus_create_pdu());
    pdu->set_type(type);
    for (const auto& text : oids) pdu->add(lus_create_oid_text(text.c_str()), nullptr);
    // The value goes to the first binding only, so `oids` must not be empty when one is given.
    // With several OIDs the others keep their NULL value. The PDU takes the value over, and the
    // caller does not release it.
    if (value != nullptr) pdu->get_varbind_list()->at(0)->set_value(value);
    return pdu;
}

// A PDU without a binding list counts as empty. The accessors below do not check for that or for
// the range, so tests assert this count before they index.
inline std::size_t binding_count(const ILusPdu* pdu) {
    const ILusVarBindList* list = pdu->get_varbind_list();
    return list != nullptr ? list->count() : 0;
}

// A binding without an OID gives an empty string, which makes a comparison fail instead of
// crashing.
inline std::string oid_at(const ILusPdu* pdu, std::size_t i) {
    const ILusOid* oid = pdu->get_varbind_list()->at(i)->get_oid();
    return oid != nullptr ? oid->text() : "";
}

// The value is borrowed from the PDU: callers do not release it and must not use it after the PDU
// is gone.
inline ILusValue* value_at(const ILusPdu* pdu, std::size_t i) {
    return pdu->get_varbind_list()->at(i)->get_value();
}

// One status per binding in request order, so a whole outcome can be compared at once, as in {100,
// 2, 100} for an error at the second of three.
inline std::vector<std::int32_t> statuses(const ILusPdu* pdu) {
    std::vector<std::int32_t> out;
    for (std::size_t i = 0; i < binding_count(pdu); ++i) out.push_back(pdu->get_varbind_list()->at(i)->get_status());
    return out;
}

// The packets of a broadcast reply list, in order.
inline std::vector<ILusSnmpPacket*> packets(ILusSnmpPacketList* list) {
    std::vector<ILusSnmpPacket*> out;
    ILusListIterator* it = list->begin();
    // get() returns null past the last packet, which ends the loop, and the iterator must move on
    // before the next get(). The collected pointers are borrowed, so the list has to outlive the
    // returned vector's use.
    for (ILusSnmpPacket* p = list->get(it); p != nullptr; list->advance(it), p = list->get(it)) out.push_back(p);
    // The iterator comes from the list and is handed back to it, also when the list was empty.
    list->release_iterator(it);
    return out;
}

}  // namespace session_test
