// Net-SNMP as the SNMPv3 message engine, and nothing else: it builds and
// secures an outgoing message and parses and checks an incoming one through
// its User-based Security Model. The datagrams travel on the library's own
// session channel. Net-SNMP keeps users and engine clocks in process-wide
// lists, so each call here puts the one user and engine clock it needs there
// and runs Net-SNMP under the engine lock. Users leave the list before the
// lock is released. The clock may stay until the next call, which uses it
// only if it is what that call's peer would put there (the same peer's next
// message) and otherwise empties the list first. What is known of a peer
// between calls lives with the caller (SLusV3Peer), and no engine state of
// one peer reaches another.
#pragma once

#include <cstddef>
#include <cstdint>

#include "snmp/session/v3_cache.h"

class ILusRawPacket;
struct snmp_pdu;
struct usmUser;

// One peer as the message engine needs it between messages.
struct SLusV3Peer {
    // The user, as the request's target names it (texts lent by the target).
    const char* user = "";
    std::int32_t level = 1;          // Net-SNMP's: 1 noAuthNoPriv, 2 authNoPriv, 3 authPriv
    std::int32_t auth_protocol = 0;  // the target's codes: 1 MD5, 2 SHA
    std::int32_t priv_protocol = 0;  // 1 DES, 2 AES
    const char* context = "";
    // The engine (an engine ID of length 0: not known yet), its clock, and
    // the user's keys localised for it.
    CLusV3Cache::Engine engine{};
    // Whether boots and time came from an authenticated message: a message
    // that is not authenticated never moves such a clock.
    bool clock_authenticated = false;
    // Net-SNMP's form of the user with its keys for the engine: made once,
    // put into Net-SNMP's list for each call and taken out again, freed by
    // NLusV3Message::release().
    struct usmUser* netsnmp_user = nullptr;
};

namespace NLusV3Message {

// Builds and secures `pdu` (command and bindings already in it, its request
// id the caller's) for `peer`, with message id `msg_id`, into a new raw
// packet (*out, owned by the caller). A PDU built as an engine-ID probe goes
// out with the empty user and no engine. The engine's clock is the peer's,
// moved on by the time since it was read. -3, or Net-SNMP's error mapped.
std::int32_t build(SLusV3Peer* peer, struct snmp_pdu* pdu, std::int32_t msg_id, ILusRawPacket** out);

// Parses and checks `raw` through the USM for `peer`. On 0, *out is the
// message (a Response or a Report; the caller frees it with snmp_free_pdu).
// A message the USM refuses gives -250 with Net-SNMP's reason in *refused
// (SNMPERR_USM_NOTINTIMEWINDOW, ..._UNKNOWNENGINEID, ..._UNKNOWNSECURITYNAME,
// ..._AUTHENTICATIONFAILURE, ...), anything undecodable -250 with *refused
// 0. An authenticated message moves the peer's clock forward. With
// `discovering`, the engine a Report names becomes the peer's, with the
// clock it reports (not authenticated).
std::int32_t parse(SLusV3Peer* peer, ILusRawPacket* raw, bool discovering, struct snmp_pdu** out, int* refused);

// The message id of an SNMPv3 message, read from its header alone; false
// for anything that is not one.
bool message_id(ILusRawPacket* raw, std::int32_t* out);

// The key made from a pass phrase (the digest of its first megabyte repeated,
// as Net-SNMP's generate_Ku makes it) for auth protocol `auth_protocol` (1
// MD5, 2 SHA) into `out` (*length: its size in, the key's length out). The
// megabyte is hashed in blocks of whole repetitions rather than in 64-byte
// steps. -2 for an
// unknown protocol or a phrase shorter than 8 bytes (Net-SNMP's refusal is
// logged), -3, or Net-SNMP's error mapped.
std::int32_t password_key(std::int32_t auth_protocol, const char* phrase, std::size_t phrase_length,
                          unsigned char* out, std::size_t* length);

// The user's keys localised for the peer's engine, made from the pass
// phrases (nothing for noAuthNoPriv). -2 for an unknown protocol, else
// Net-SNMP's error mapped.
std::int32_t localise_keys(SLusV3Peer* peer, const char* auth_phrase, const char* priv_phrase);

// Frees what the peer holds for Net-SNMP (its keys wiped).
void release(SLusV3Peer* peer);

// Frees a Net-SNMP user taken from a peer (its keys wiped); for
// CLusV3Cache::give_spare.
void free_user(void* user);

}  // namespace NLusV3Message
