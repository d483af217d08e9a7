// Words for the numbers of the Host Resources and Printer MIBs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zil_tool {

// Each answers the MIB's name for a code, or "" when the code is unknown
// (callers then show the number).
const char* printer_status_word(std::int32_t code);   // hrPrinterStatus
const char* device_status_word(std::int32_t code);    // hrDeviceStatus
const char* storage_type_word(std::int32_t code);     // storage type code 1..8
const char* device_type_word(std::int32_t code);      // device type code
const char* input_type_word(std::int32_t code);       // prtInputType
const char* output_type_word(std::int32_t code);      // prtOutputType
const char* capacity_unit_word(std::int32_t code);    // capacity and supply units
const char* alert_severity_word(std::int32_t code);   // prtAlertSeverityLevel
const char* alert_group_word(std::int32_t code);      // prtAlertGroup
const char* alert_code_word(std::int32_t code);       // prtAlertCode
const char* charset_word(std::int32_t mib_enum);      // IANA character set

// The MIBs' own enumeration names, for machine-read labels; "" when the code
// has none.
const char* capacity_unit_name(std::int32_t code);  // PrtCapacityUnitTC, PrtMarkerSuppliesSupplyUnitTC
const char* alert_severity_name(std::int32_t code); // PrtAlertSeverityLevelTC
const char* alert_group_name(std::int32_t code);    // PrtAlertGroupTC
const char* device_type_name(std::int32_t code);    // hrDeviceTypes
const char* input_type_name(std::int32_t code);     // PrtInputTypeTC
// Bit `bit` of hrPrinterDetectedErrorState (0 is the high bit of the first
// byte): "lowPaper" ... "overduePreventMaint"; "" past the last named bit.
const char* detected_error_name(std::size_t bit);

// The conditions set in hrPrinterDetectedErrorState (bit 0 is the high bit
// of the first byte), in bit order.
std::vector<std::string> detected_errors(const std::uint8_t (&state)[4]);

// prtSubUnitStatus bits: availability, then alert and state flags.
std::string sub_unit_status_text(std::int32_t status);

// The word, or the number when there is no word.
std::string word_or_number(const char* word, std::int32_t code);

}  // namespace zil_tool
