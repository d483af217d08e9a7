// Translations between Net-SNMP's numbers and the library's: error codes,
// PDU commands, variable types and security levels of the SNMPv3 session.
#pragma once

#include <cstdint>

#include "framework/status.h"  // lus::kSnmpFailed, lus::kSnmpSecurity

namespace NLusV3Map {

// A Net-SNMP SNMPERR_* number -> library status.
std::int32_t error(std::int32_t snmp_error);
// Library PDU type -> Net-SNMP command; -1 for types sent by no request.
std::int32_t command_of(std::int32_t pdu_type);
// Net-SNMP command of a response -> library PDU type; -1 when unknown.
std::int32_t pdu_type_of(std::int32_t command);
// Net-SNMP variable type -> ILusValue syntax; -1 when there is none.
std::int32_t syntax_of(std::int32_t asn_type);
// Response error status: 0..18 unchanged, anything else 100.
std::int32_t error_status(long status);
// Target security level 0, 1, 2 -> Net-SNMP level 1, 2, 3; -1 otherwise.
std::int32_t net_level_of(std::int32_t level);
// Net-SNMP level 1, 2, 3 -> target level 0, 1, 2; -1 otherwise.
std::int32_t target_level_of(std::int32_t net_level);

}  // namespace NLusV3Map
