// The synchronous exchange on one Net-SNMP session with a receive callback
// chosen by the caller (Net-SNMP offers the callback form only for its
// global session list), and the source address of a received PDU.
#pragma once

#include <cstddef>
#include <cstdint>

struct snmp_pdu;
struct snmp_session;

namespace NLusV3Engine {

// The receive callback: (operation, session, request id, PDU, state). It
// gets the synch_state record of the exchange as its last argument and
// returns 1 when the request is answered, anything else to leave it
// outstanding (then the exchange goes on until the state stops waiting).
using SynchCallback = int (*)(int, struct snmp_session*, int, struct snmp_pdu*, void*);

// Sends `pdu` (which always belongs to Net-SNMP afterwards) on the single
// session `session_handle`, then reads and handles time-outs and retries
// until the callback's state stops waiting. Returns the state's status
// (STAT_SUCCESS, STAT_ERROR, STAT_TIMEOUT); *response gets the state's PDU
// (owned by the caller) or null. The wait is bounded: it ends at the latest
// when Net-SNMP has no outstanding request left.
//
// With `stale` given, the wait also ends at the first datagram from the
// session's peer that Net-SNMP rejected for an engine that is not the one the
// session was opened with (unknown engine or user, wrong digest, outside the
// time window): *stale is set and STAT_ERROR returned. A datagram from
// another sender, or one that does not parse, leaves the wait going.
int snmp_sess_synch_response_cb(void* session_handle, struct snmp_pdu* pdu,
                                struct snmp_pdu** response, SynchCallback callback, bool* stale = nullptr);

// The receive callback of a plain request, as Net-SNMP's own synchronous
// exchange has it: the response (cloned into the state) or a Report (its
// error in the session) ends the wait, another request's answer is left.
int request_callback(int operation, struct snmp_session* session, int request_id, struct snmp_pdu* pdu,
                     void* magic);

// Waits that ended at a stale engine's rejected datagram (for checks).
std::uint64_t stale_waits();

// Writes the address text (IPv4 dotted or IPv6, without port) of the sender
// of a received PDU, and its source port when `port` is given; false when the
// PDU carries no usable address.
bool source_text(const struct snmp_pdu* pdu, char* text, std::size_t size, std::uint16_t* port = nullptr);

}  // namespace NLusV3Engine
