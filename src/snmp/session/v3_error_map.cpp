/*
 * Stateless lookups: a table scan for error codes, switches for commands and variable types, and
 * range-checked shifts for security levels. Input without a counterpart gives -1, except that
 * error() falls back to the general failure and error_status() to 100, so callers of the others
 * must test for -1 before they use the result.
 */
#include "snmp/session/v3_error_map.h"

#include <cstdint>

#include "framework/status.h"
#include "snmp/ber/ber_status.h"
#include "snmp/model/pdu.h"
#include "snmp/model/value.h"
#include "transport/datagram_socket.h"

namespace {

// Several Net-SNMP numbers share one status, so the table cannot be read backwards.
struct ErrorRow {
    std::int32_t snmp_error;
    std::int32_t status;
};

// Net-SNMP's SNMPERR_* numbers, written out so the table reads as the
// contract it is.
constexpr ErrorRow kErrors[] = {
    {0, luc::kOk},
    {-3, luc::kInvalidArg},   {-4, luc::kInvalidArg},   {-5, luc::kInvalidArg},
    {-14, luc::kInvalidArg},  {-17, luc::kInvalidArg},  {-19, luc::kInvalidArg},
    {-23, luc::kInvalidArg},  {-27, luc::kInvalidArg},  {-28, luc::kInvalidArg},
    {-45, luc::kInvalidArg},  {-56, luc::kInvalidArg},  {-57, luc::kInvalidArg},
    {-58, luc::kInvalidArg},  {-59, luc::kInvalidArg},  {-60, luc::kInvalidArg},
    {-61, luc::kInvalidArg},
    {-62, luc::kNoMemory},
    {-66, luc::kLoadFailed},
    {-24, luc::kSocketTimeout},
    {-25, luc::kSocketReceiveFailed}, {-32, luc::kSocketReceiveFailed},
    {-12, luc::kSocketSendFailed},
    {-30, lus::kSnmpSecurity}, {-33, lus::kSnmpSecurity}, {-34, lus::kSnmpSecurity},
    {-35, lus::kSnmpSecurity}, {-36, lus::kSnmpSecurity}, {-37, lus::kSnmpSecurity},
    {-42, lus::kSnmpSecurity}, {-43, lus::kSnmpSecurity}, {-44, lus::kSnmpSecurity},
    {-46, lus::kSnmpSecurity},
    {-11, lus::kDecodeFormat}, {-13, lus::kDecodeFormat}, {-29, lus::kDecodeFormat},
    {-31, lus::kDecodeFormat}, {-38, lus::kDecodeFormat}, {-41, lus::kDecodeFormat},
    {-47, lus::kDecodeFormat}, {-48, lus::kDecodeFormat}, {-49, lus::kDecodeFormat},
    {-50, lus::kDecodeFormat}, {-64, lus::kDecodeFormat},
};

}  // namespace

namespace NLusV3Map {

std::int32_t error(std::int32_t snmp_error) {
    for (const ErrorRow& row : kErrors) {
        if (row.snmp_error == snmp_error) return row.status;
    }
    // A number without a row is still a failure, so a code this table does not know never passes
    // for success.
    return lus::kSnmpFailed;
}

// Not the full inverse of pdu_type_of(): bulk, inform, response and report types give -1 here,
// though their commands are recognised in the other direction.
std::int32_t command_of(std::int32_t pdu_type) {
    switch (pdu_type) {
        case ILusPdu::PDU_GET: return 0xA0;
        case ILusPdu::PDU_GETNEXT: return 0xA1;
        case ILusPdu::PDU_SET: return 0xA3;
        case ILusPdu::PDU_TRAP: return 0xA7;
        default: return -1;
    }
}

std::int32_t pdu_type_of(std::int32_t command) {
    switch (command) {
        case 0xA0: return ILusPdu::PDU_GET;
        case 0xA1: return ILusPdu::PDU_GETNEXT;
        case 0xA2: return ILusPdu::PDU_RESPONSE;
        case 0xA3: return ILusPdu::PDU_SET;
        case 0xA5: return ILusPdu::PDU_GETBULK;
        case 0xA6: return ILusPdu::PDU_INFORM;
        case 0xA7: return ILusPdu::PDU_TRAP;
        case 0xA8: return ILusPdu::PDU_REPORT;
        default: return -1;
    }
}

// Different tags can lead to one syntax: 0x04 and 0xC4 both read as octets, 0x42 and 0x47 both as
// a gauge. 0x80 to 0x82 are the SNMPv2 exceptions, which stand in place of a value.
std::int32_t syntax_of(std::int32_t asn_type) {
    switch (asn_type) {
        case 0x02: return ILusValue::SYNTAX_INTEGER;
        case 0x04:
        case 0xC4: return ILusValue::SYNTAX_OCTETS;
        case 0x05: return ILusValue::SYNTAX_NULL;
        case 0x06: return ILusValue::SYNTAX_OID;
        case 0x40: return ILusValue::SYNTAX_IPADDR;
        case 0x41: return ILusValue::SYNTAX_COUNTER32;
        case 0x42:
        case 0x47: return ILusValue::SYNTAX_GAUGE32;
        case 0x43: return ILusValue::SYNTAX_TIMETICKS;
        case 0x44: return ILusValue::SYNTAX_OPAQUE;
        case 0x46: return ILusValue::SYNTAX_COUNTER64;
        case 0x80: return ILusValue::SYNTAX_NOSUCHOBJECT;
        case 0x81: return ILusValue::SYNTAX_NOSUCHINSTANCE;
        case 0x82: return ILusValue::SYNTAX_ENDOFMIBVIEW;
        default: return -1;
    }
}

std::int32_t error_status(long status) {
    // The range is tested on the long, before the narrowing cast: 18 stays 18, while 19 and -1
    // both give 100.
    return status >= 0 && status <= 18 ? static_cast<std::int32_t>(status) : 100;
}

std::int32_t net_level_of(std::int32_t level) {
    // Level 0 gives 1 and level 2 gives 3; a level of 3 gives -1, which CLusV3Exchange::prepare()
    // turns into an invalid argument.
    return level >= 0 && level <= 2 ? level + 1 : -1;
}

std::int32_t target_level_of(std::int32_t net_level) {
    // Level 0 has no counterpart on the target's side and gives -1.
    return net_level >= 1 && net_level <= 3 ? net_level - 1 : -1;
}

}  // namespace NLusV3Map
