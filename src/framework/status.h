// The library's status codes: every number is defined here once. The codes a
// caller is promised are the ZIL_E_* of zil.h and are taken from there; the
// others are the library's own and still reach callers unlisted, because a
// layer returns what the layer below it said.
//
// Codes travel up unchanged, so a number means whatever the layer that set it
// meant. The numbers with several meanings:
//
//   -1  kFailed, kResolverFailed (public name ZIL_E_VERSION_FORMAT):
//       the printer's controller version text has an unknown form (device);
//       an address text that does not parse as IPv4/IPv6 (net, IPv6-capable
//       address service; the IPv4-only one answers -7);
//       the socket library did not start or lacks a function (net);
//       a socket option was refused: broadcast, multicast group (transport);
//       a bound or received socket address did not convert (transport);
//       a named log session is no group (framework);
//       an unexpected exception at the exported boundary (api).
//   -2  kInvalidArg: a null or invalid argument; an address of another
//       transport than asked for; a text too long for its field; a printer
//       that is not of the supported model; a Net-SNMP argument error.
//   -3  kNoMemory: allocation failed; the address service was not made.
//   -5  kNotSupported: not supported by this kind of object; an unknown
//       command or option name; discovery over no transport.
//   -6  kNotFound: no log session of that name; the root log group asked to
//       log, and the log's reserved entries.
//   -7  kNotAvailable: the reply lacks the value; a SET refused; an address
//       text of no known transport; a walk over its row or time limit.
//   -8  kNotInitialised: no device opened; no current request component.
//  -10  kLoadFailed: the socket library, the IP helper library or (Windows)
//       the crypto provider Net-SNMP needs cannot be loaded; Net-SNMP's
//       context-probe answer.
// -202  kSocketBindFailed: the local address did not convert, or bind failed.
// -204  kSocketReceiveFailed: select or recvfrom failed, or the datagram was
//       cut (a reply above the receive size).
// -401  kIndexMismatch: an index arc above 255, or a length or type arc of an
//       index that does not match.
#pragma once

#include <cstdint>

#include "zil.h"

namespace luc {

enum : std::int32_t {
    kOk = ZIL_OK,
    kFailed = ZIL_E_VERSION_FORMAT,  // generic failure: see -1 above
    kResolverFailed = kFailed,       // getaddrinfo or getnameinfo failed
    kInvalidArg = ZIL_E_INVALID_ARG,
    kNoMemory = ZIL_E_NO_MEMORY,
    kNoInterface = -4,  // query_interface: identifier not implemented
    kNotSupported = ZIL_E_NOT_SUPPORTED,
    kNotFound = -6,
    kNotAvailable = ZIL_E_NOT_AVAILABLE,
    kNotInitialised = ZIL_E_NO_DEVICE,
    kLoadFailed = ZIL_E_LOAD_FAILED,
    kIndexRange = ZIL_E_INDEX_RANGE,  // record or option index out of range

    // Net-SNMP (the SNMPv3 session).
    kSnmpFailed = -200,             // a Net-SNMP error without a closer code
    kSnmpSecurity = ZIL_E_SNMPV3,   // the agent refused the user, key or security level

    // The datagram socket.
    kSocketOpenFailed = ZIL_E_SOCKET_CREATE,   // socket() failed
    kSocketBindFailed = ZIL_E_SOCKET_BIND,     // see -202 above
    kSocketTimeout = ZIL_E_TIMEOUT,            // nothing arrived within the time-out
    kSocketReceiveFailed = ZIL_E_RECEIVE,      // see -204 above
    kSocketSendFailed = ZIL_E_SEND,            // sendto failed

    // The sessions and the message codec.
    kReplyTooBig = -210,                  // the agent answered this request with tooBig
    kEncodeOverflow = -211,               // the message exceeds the target's maximum size
    kCannotFragment = ZIL_E_CANNOT_SPLIT, // fewer bindings than the fragments asked for
    kDecodeFormat = ZIL_E_DECODE,         // the received message is malformed
    kOtherRequest = -251,                 // the datagram answers another request

    // The model's table indexes.
    kIndexMismatch = ZIL_E_INDEX_ARC,  // see -401 above
};

}  // namespace luc

// The SNMP layers' names for their codes.
namespace lus {

using luc::kCannotFragment;
using luc::kDecodeFormat;
using luc::kEncodeOverflow;
using luc::kIndexMismatch;
using luc::kOtherRequest;
using luc::kReplyTooBig;
using luc::kSnmpFailed;
using luc::kSnmpSecurity;

// Error statuses of an agent's reply (a PDU field, not a library status;
// SNMPv3 exchanges return them unchanged).
enum : std::int32_t {
    kErrorTooBig = 1,
    kErrorNoSuchName = 2,
    kErrorInconsistentName = 18,  // the highest defined
    kVarBindOtherError = 100,     // a binding the agent's error index does not name
};

}  // namespace lus

namespace luc {

// Writes a status through the optional out-pointer of the creation convention.
inline void set_status(std::int32_t* out, std::int32_t value) {
    if (out != nullptr) *out = value;
}

}  // namespace luc
