/*
 * Turns numeric codes into text by a linear search through constant tables of code and word pairs.
 * There are two sets of tables, spaced words for people and single-token names for machine-read
 * labels, and each lookup function is tied to one table. Two bit-coded values are decoded apart
 * from these: the error state by bit position, the sub-unit status by a three-bit index plus
 * flags. The const char* results are string literals, so a caller may keep them and must not free
 * them. word_or_number then takes a lookup's result with the same code and falls back to the
 * digits.
 */
#include "printer_words.h"

#include <iterator>

namespace zil_tool {

namespace {

// One table row. The word points to a string literal, so the tables are built at compile time and
// own nothing.
struct CodeWord {
    std::int32_t code;
    const char* word;
};

// Takes the table by reference so that its length is deduced and no count has to be kept in step.
// Rows may stand in any order and leave gaps; if a code appeared twice, the first row would win.
template <std::size_t N>
const char* find_word(const CodeWord (&table)[N], std::int32_t code) {
    for (const CodeWord& e : table) {
        if (e.code == code) return e.word;
    }
    // An empty string instead of null lets a caller print or test the result directly.
    return "";
}

constexpr CodeWord kPrinterStatus[] = {{1, "other"}, {2, "unknown"}, {3, "idle"}, {4, "printing"}, {5, "warmup"}};

// Numbered differently from kPrinterStatus, so the two cannot share a table: 5 is "down" here and
// "warmup" there.
constexpr CodeWord kDeviceStatus[] = {
    {1, "unknown"}, {2, "running"}, {3, "warning"}, {4, "testing"}, {5, "down"}};

constexpr CodeWord kStorageTypes[] = {{1, "other"},         {2, "RAM"},           {3, "virtual memory"},
                                      {4, "fixed disk"},    {5, "removable disk"}, {6, "floppy disk"},
                                      {7, "compact disc"},  {8, "RAM disk"}};

// The codes jump from 6 to 10, so 7 finds no row and gives "". The vendor range is answered in
// device_type_word before this table is searched.
constexpr CodeWord kDeviceTypes[] = {
    {1, "other"},       {2, "unknown"},        {3, "processor"},   {4, "network"},        {5, "printer"},
    {6, "disk storage"}, {10, "video"},         {11, "audio"},      {12, "coprocessor"},   {13, "keyboard"},
    {14, "modem"},      {15, "parallel port"}, {16, "pointing"},   {17, "serial port"},   {18, "tape"},
    {19, "clock"},      {20, "volatile memory"}, {21, "non-volatile memory"}};

constexpr CodeWord kInputTypes[] = {{1, "other"},
                                    {2, "unknown"},
                                    {3, "removable tray"},
                                    {4, "fixed tray"},
                                    {5, "manual feed"},
                                    {6, "roll"},
                                    {7, "fan-fold"}};

constexpr CodeWord kOutputTypes[] = {{1, "other"},   {2, "unknown"}, {3, "removable bin"}, {4, "fixed bin"},
                                     {5, "roll"},    {6, "mailbox"}, {7, "fan-fold"}};

// 5, 6, 9 and 10 have no row; a capacity unit of 5 therefore ends up as the text "5" after
// word_or_number.
constexpr CodeWord kUnits[] = {{1, "other"},        {2, "unknown"},         {3, "1/10000 in"},
                               {4, "micrometres"},  {7, "impressions"},     {8, "sheets"},
                               {11, "hours"},       {12, "1/1000 oz"},      {13, "1/10 g"},
                               {14, "1/100 fl oz"}, {15, "1/10 ml"},        {16, "feet"},
                               {17, "metres"},      {18, "items"},          {19, "percent"}};

constexpr CodeWord kSeverities[] = {{1, "other"}, {3, "critical"}, {4, "warning"}, {5, "warning (binary change)"}};

constexpr CodeWord kAlertGroups[] = {
    {1, "other"},          {3, "storage"},         {4, "host device"},  {5, "general printer"},
    {6, "cover"},          {7, "localization"},    {8, "input"},        {9, "output"},
    {10, "marker"},        {11, "marker supplies"}, {12, "colorant"},   {13, "media path"},
    {14, "channel"},       {15, "interpreter"},    {16, "console display"}, {17, "console lights"},
    {18, "alert"},         {30, "finisher"}};

// A selection of codes, far from consecutive: 1101 gives "toner empty", while 1102 gives "" and is
// left to the number fallback.
constexpr CodeWord kAlertCodes[] = {
    {1, "other"},           {2, "unknown"},          {3, "cover open"},      {4, "cover closed"},
    {5, "interlock open"},  {6, "interlock closed"}, {7, "configuration change"}, {8, "jam"},
    {1101, "toner empty"},  {1104, "toner almost empty"}};

constexpr CodeWord kCharsets[] = {
    {3, "US-ASCII"},   {4, "ISO-8859-1"},  {5, "ISO-8859-2"},   {8, "ISO-8859-5"}, {10, "ISO-8859-7"},
    {17, "Shift_JIS"}, {18, "EUC-JP"},     {36, "KS_C_5601-1987"}, {38, "EUC-KR"}, {39, "ISO-2022-JP"},
    {106, "UTF-8"},    {109, "ISO-8859-15"}, {1000, "ISO-10646-UCS-2"}, {1013, "UTF-16BE"}, {1015, "UTF-16"},
    {2025, "GB2312"},  {2026, "Big5"},     {2252, "windows-1252"}};

// Indexed by bit number, not searched, so the position of an entry is its meaning. Inserting or
// removing one in the middle would shift the words of all later bits.
constexpr const char* kErrorBits[] = {
    "low paper",          "no paper",            "low toner",           "no toner",
    "door open",          "jammed",              "offline",             "service requested",
    "input tray missing", "output tray missing", "marker supply missing", "output near full",
    "output full",        "input tray empty",    "overdue preventive maintenance"};

// The MIBs' names.

constexpr CodeWord kInputTypeNames[] = {{1, "other"},
                                        {2, "unknown"},
                                        {3, "sheetFeedAutoRemovableTray"},
                                        {4, "sheetFeedAutoNonRemovableTray"},
                                        {5, "sheetFeedManual"},
                                        {6, "continuousRoll"},
                                        {7, "continuousFanFold"}};

// Label values are matched as exact text, so the spelling of entry 14 must stay as it is;
// correcting it would change the label that readers look for.
constexpr CodeWord kUnitNames[] = {
    {1, "other"},          {2, "unknown"},     {3, "tenThousandthsOfInches"}, {4, "micrometers"},
    {7, "impressions"},    {8, "sheets"},      {11, "hours"},                 {12, "thousandthsOfOunces"},
    {13, "tenthsOfGrams"}, {14, "hundrethsOfFluidOunces"}, {15, "tenthsOfMilliliters"},
    {16, "feet"},          {17, "meters"},     {18, "items"},                 {19, "percent"}};

constexpr CodeWord kSeverityNames[] = {
    {1, "other"}, {3, "critical"}, {4, "warning"}, {5, "warningBinaryChangeEvent"}};

// Covers 31 to 33 as well, which kAlertGroups does not: group 31 has the name "finSupply" but no
// word.
constexpr CodeWord kAlertGroupNames[] = {
    {1, "other"},           {3, "hostResourcesMIBStorageTable"}, {4, "hostResourcesMIBDeviceTable"},
    {5, "generalPrinter"},  {6, "cover"},                        {7, "localization"},
    {8, "input"},           {9, "output"},                       {10, "marker"},
    {11, "markerSupplies"}, {12, "markerColorant"},              {13, "mediaPath"},
    {14, "channel"},        {15, "interpreter"},                 {16, "consoleDisplayBuffer"},
    {17, "consoleLights"},  {18, "alert"},                       {30, "finDevice"},
    {31, "finSupply"},      {32, "finSupplyMediaInput"},         {33, "finAttribute"}};

// The library gives 0 for a type outside hrDeviceTypes.
constexpr CodeWord kDeviceTypeNames[] = {
    {1, "other"},        {2, "unknown"},      {3, "processor"},       {4, "network"},     {5, "printer"},
    {6, "diskStorage"},  {10, "video"},       {11, "audio"},          {12, "coprocessor"}, {13, "keyboard"},
    {14, "modem"},       {15, "parallelPort"}, {16, "pointing"},      {17, "serialPort"}, {18, "tape"},
    {19, "clock"},       {20, "volatileMemory"}, {21, "nonVolatileMemory"}};

// Same order as kErrorBits, since both are indexed by the same bit number: bit 5 is "jammed" in
// each.
constexpr const char* kErrorBitNames[] = {
    "lowPaper",         "noPaper",           "lowToner",            "noToner",
    "doorOpen",         "jammed",            "offline",             "serviceRequested",
    "inputTrayMissing", "outputTrayMissing", "markerSupplyMissing", "outputNearFull",
    "outputFull",       "inputTrayEmpty",    "overduePreventMaint"};

}  // namespace

const char* capacity_unit_name(std::int32_t code) { return find_word(kUnitNames, code); }
const char* alert_severity_name(std::int32_t code) { return find_word(kSeverityNames, code); }
const char* alert_group_name(std::int32_t code) { return find_word(kAlertGroupNames, code); }
const char* device_type_name(std::int32_t code) { return find_word(kDeviceTypeNames, code); }
const char* input_type_name(std::int32_t code) { return find_word(kInputTypeNames, code); }
// The index is unsigned, so the upper bound is the only check needed; bit 14 is the last with a
// name and 15 gives "".
const char* detected_error_name(std::size_t bit) {
    return bit < std::size(kErrorBitNames) ? kErrorBitNames[bit] : "";
}

const char* printer_status_word(std::int32_t code) { return find_word(kPrinterStatus, code); }
const char* device_status_word(std::int32_t code) { return find_word(kDeviceStatus, code); }
const char* storage_type_word(std::int32_t code) { return find_word(kStorageTypes, code); }
const char* device_type_word(std::int32_t code) {
    // Both ends belong to the range. The label counterpart device_type_name has no such range, so
    // 150 is "vendor device" here and "" there.
    if (code >= 101 && code <= 207) return "vendor device";
    return find_word(kDeviceTypes, code);
}
const char* input_type_word(std::int32_t code) { return find_word(kInputTypes, code); }
const char* output_type_word(std::int32_t code) { return find_word(kOutputTypes, code); }
const char* capacity_unit_word(std::int32_t code) { return find_word(kUnits, code); }
const char* alert_severity_word(std::int32_t code) { return find_word(kSeverities, code); }
const char* alert_group_word(std::int32_t code) { return find_word(kAlertGroups, code); }
const char* alert_code_word(std::int32_t code) { return find_word(kAlertCodes, code); }
const char* charset_word(std::int32_t mib_enum) { return find_word(kCharsets, mib_enum); }

// Walks all 32 bits, so a condition without a word is still reported. A first byte of 0x14 with
// the rest zero gives "no toner" (bit 3) and "jammed" (bit 5); four zero bytes give an empty list.
std::vector<std::string> detected_errors(const std::uint8_t (&state)[4]) {
    std::vector<std::string> words;
    for (std::size_t bit = 0; bit < 32; ++bit) {
        // The mask moves down from the high bit of each byte. Bit 10 is in byte 1 under mask 0x20,
        // which is "marker supply missing".
        if ((state[bit / 8] & (0x80u >> (bit % 8))) == 0) continue;
        // Bits 15 to 31 lie past the word table and become "condition 15" and so on.
        words.emplace_back(bit < std::size(kErrorBits) ? kErrorBits[bit] : "condition " + std::to_string(bit));
    }
    return words;
}

// The low three bits select one availability text and the next four each add a phrase. 34 is 32 +
// 2, which gives "available, standby, off-line".
std::string sub_unit_status_text(std::int32_t status) {
    // Must come before the masks: a negative number has its high bits set, so -2 would otherwise
    // read as availability 6 with every flag raised.
    if (status < 0) return "unknown";
    // Eight entries for the eight values of the mask 7, so the index cannot leave the array.
    // Values 5 and 7 are both "unknown".
    static constexpr const char* kAvailability[] = {"available, idle",        "unavailable on request",
                                                    "available, standby",     "unavailable, broken",
                                                    "available, active",      "unknown",
                                                    "available, busy",        "unknown"};
    std::string text = kAvailability[status & 7];
    // The flags are independent and are appended in this fixed order; bits above 64 are ignored.
    if (status & 8) text += ", non-critical alert";
    if (status & 16) text += ", critical alert";
    if (status & 32) text += ", off-line";
    if (status & 64) text += ", transitioning";
    return text;
}

// Accepts null as well as "" as meaning no word, so the result is never empty.
std::string word_or_number(const char* word, std::int32_t code) {
    if (word != nullptr && *word != '\0') return word;
    return std::to_string(code);
}

}  // namespace zil_tool
