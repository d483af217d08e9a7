// CZilDevCommOption: named options of one device, refreshed in one block.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

#include "zil_options.h"

#include "components/get_data.h"
#include "device/device_endpoint.h"
#include "device/device_request.h"
#include "device/medium_size.h"
#include "device/row_values.h"
#include "device/text_copy.h"
#include "device/usm_plugin.h"
#include "framework/log.h"
#include "framework/status.h"

namespace {

constexpr std::int32_t kIndexOutOfRange = luc::kIndexRange;

// The request for this OID passes true for append_zero, as does the one for kMemorySize;
// kNetwareSapUnitName is passed with false and goes out as written here.
constexpr char kSysName[] = "1.3.6.1.2.1.1.5";
constexpr char kMemorySize[] = "1.3.6.1.2.1.25.2.2";
constexpr char kNetwareSapUnitName[] = "1.3.6.1.4.1.253.8.64.4.2.1.7.10.19159104";
// The order of the columns is tied to the row lambda: CZilRowReader hands out cells one after
// another, so a column added, dropped or moved here needs the same change in
// refresh_hrdevice_table. The input and output arrays below follow the same rule.
constexpr const char* kHrDeviceColumns[] = {
    "1.3.6.1.2.1.25.3.2.1.1",  // hrDeviceIndex
    "1.3.6.1.2.1.25.3.2.1.3",  // hrDeviceDescr
    "1.3.6.1.2.1.25.3.2.1.5",  // hrDeviceStatus
};
constexpr const char* kInputColumns[] = {
    "1.3.6.1.2.1.43.8.2.1.2",  "1.3.6.1.2.1.43.8.2.1.3",  "1.3.6.1.2.1.43.8.2.1.6",
    "1.3.6.1.2.1.43.8.2.1.7",  "1.3.6.1.2.1.43.8.2.1.8",  "1.3.6.1.2.1.43.8.2.1.9",
    "1.3.6.1.2.1.43.8.2.1.10", "1.3.6.1.2.1.43.8.2.1.13", "1.3.6.1.2.1.43.8.2.1.18",
    "1.3.6.1.2.1.43.8.2.1.21",
};
constexpr const char* kOutputColumns[] = {
    "1.3.6.1.2.1.43.9.2.1.2",
    "1.3.6.1.2.1.43.9.2.1.7",
    "1.3.6.1.2.1.43.9.2.1.24",
};
constexpr const char* kMediaPathColumns[] = {"1.3.6.1.2.1.43.13.4.1.9"};
// Position i here is answered in values[i] and stored through fields[i] in
// refresh_ovm_hrdev_detail_setting, so the three lists must keep the same order and length.
constexpr const char* kDetailSettings[] = {
    "1.3.6.1.4.1.253.8.53.13.2.1.6.1.1.1", "1.3.6.1.4.1.253.8.53.13.2.1.6.1.1.2",
    "1.3.6.1.4.1.253.8.53.13.2.1.6.1.1.4", "1.3.6.1.4.1.253.8.53.13.2.1.6.1.1.5",
    "1.3.6.1.4.1.253.8.53.13.2.1.6.1.1.6",
};

constexpr std::int32_t kRomVersionDevice = 10;
constexpr std::int32_t kDeviceRunning = 2;
constexpr std::int32_t kTrayTypeMsi = 5;
constexpr std::int32_t kCapacityUnitSheets = 8;
constexpr std::int32_t kOffsetStacking = 3;

// Takes the array by reference so that N is deduced from its type; a plain pointer does not
// compile here, which keeps a wrong count from reaching a request.
template <std::size_t N>
constexpr std::size_t count_of(const char* const (&)[N]) {
    return N;
}

// Walks `columns` and hands each row to `read_row` through a reader of its
// own, so that a value lost for lack of memory spoils only its row; the first
// such loss goes to `*lost`. The walk's status.
template <class F>
std::int32_t read_rows(const LucEndpoint& endpoint, const char* const* columns, std::size_t count,
                       std::int32_t* lost, F read_row) {
    CZilTableRows rows;
    // The whole table is fetched before the first row is read, so when the walk fails read_row is
    // not called at all and the caller's data stays as it was.
    const std::int32_t status = rows.walk(endpoint, columns, count);
    if (status != luc::kOk) return status;
    while (ILusPdu* row = rows.next()) {
        CZilRowReader reader(row);
        read_row(reader);
        // Only the first loss is kept, and reading goes on: if row 2 of 3 loses a value, *lost
        // holds row 2's status while row 3 is still handed over.
        if (*lost == luc::kOk) *lost = reader.status();
    }
    return luc::kOk;
}

// The option of `name` in `options`: its scalar field, or that of input tray
// `index` of `trays`. -5 for an unknown name, -11 for an index out of range.
template <class T, class Option, std::size_t N>
std::int32_t find_option(const Option (&options)[N], const char* name, int index,
                         const CZilDevCommOption::SInputTrayEntry* trays, std::int32_t tray_count, const T** field) {
    // Names are compared exactly, including case, and the first match decides. *field is written
    // only on success, and it points into the option data or the tray array rather than to a copy.
    for (const Option& o : options) {
        if (std::strcmp(name, o.name) != 0) continue;
        if (o.scalar != nullptr) {
            *field = o.scalar;
            return luc::kOk;
        }
        // `index` is a zero-based position in the stored trays: with 3 trays, 0 to 2 are accepted
        // and 3 or -1 is refused. Scalar options have already returned, so for them any index is
        // ignored.
        if (index < 0 || index >= tray_count) return kIndexOutOfRange;
        *field = o.of_tray(trays[index]);
        return luc::kOk;
    }
    return luc::kNotSupported;
}

}  // namespace

CZilDevCommOption::CZilDevCommOption()
    : m_protocol(0),
      m_address{},
      m_port(0),
      m_timeout(0),
      m_retries(0),
      m_max_message_size(0),
      m_version(0),
      m_v3_params{},
      m_community{},
      m_community_set(false),
      m_data{} {}

// A memberwise copy duplicates the address, community and option data, but the SNMPv3 texts are
// pointers lent by the plug-in, so the copy and the source depend on the same plug-in.
CZilDevCommOption::CZilDevCommOption(const CZilDevCommOption& other) = default;
CZilDevCommOption& CZilDevCommOption::operator=(const CZilDevCommOption& other) = default;
CZilDevCommOption::~CZilDevCommOption() = default;

// The object must have been created with new, and the caller must not touch it after this call.
void CZilDevCommOption::destroy() { delete this; }

void CZilDevCommOption::SetCommunityStr(const char* community) {
    zil_copy_text(m_community, community);
    // The flag, not the text, tells CZilOptionAccess::endpoint whether a community was given: an
    // empty one is still passed on as empty, while without this call the request gets null and
    // uses the default.
    m_community_set = true;
}

// Checks everything in a local endpoint first, so a refused call leaves the earlier connection
// fields intact. The community and the option data are not touched: SetCommunityStr may come
// before or after, and values read from an earlier device stay until refresh_options runs.
std::int32_t CZilDevCommOption::Init(EProtocol protocol, const char* address, IZilPluginUSM* usm,
                                     std::uint32_t timeout, std::uint32_t retries,
                                     std::uint32_t max_message_size) {
    CZilDeviceEndpoint checked;
    const std::int32_t status = checked.init(protocol, address, usm, static_cast<std::int32_t>(timeout),
                                             static_cast<std::int32_t>(retries), max_message_size, nullptr, nullptr);
    if (status != luc::kOk) return status;
    // The exported class keeps the fields one by one: its layout is public.
    const LucEndpoint e = checked.with(nullptr);
    m_protocol = e.transport;
    // e.address points into `checked`, which ends with this function, so the text itself has to be
    // copied.
    zil_copy_text(m_address, e.address);
    m_port = e.port;
    m_timeout = static_cast<std::uint32_t>(e.timeout);
    m_retries = static_cast<std::uint32_t>(e.retries);
    m_max_message_size = e.max_message_size;
    m_version = e.version;
    // This copies pointers, not texts: the plug-in's strings must stay valid for as long as this
    // object sends requests.
    m_v3_params = e.v3;
    return luc::kOk;
}

void CZilDevCommOption::initialize_data() { m_data = SOptionData{}; }

// Discards the old data, then runs the steps in order and stops at the first failure. What earlier
// steps stored remains, and later fields keep their initial values: if the memory size fails, the
// trays are filled but the duplex flag has not been read. Callers should therefore look at the
// status before relying on the options.
std::int32_t CZilDevCommOption::refresh_options() {
    initialize_data();
    std::int32_t (CZilDevCommOption::*const steps[])() = {
        &CZilDevCommOption::refresh_system_attributes,   &CZilDevCommOption::refresh_hrdevice_table,
        &CZilDevCommOption::refresh_input_tray_table,    &CZilDevCommOption::refresh_output_tray_table,
        &CZilDevCommOption::refresh_memory_size,         &CZilDevCommOption::refresh_prt_media_table,
        &CZilDevCommOption::refresh_netware_attributes,  &CZilDevCommOption::refresh_ovm_hrdev_detail_setting,
    };
    for (auto step : steps) {
        const std::int32_t status = (this->*step)();
        if (status != luc::kOk) return status;
    }
    return luc::kOk;
}

std::int32_t CZilDevCommOption::refresh_system_attributes() {
    // The answer goes to a local buffer first, so a failed request leaves sys_name as
    // initialize_data set it.
    char text[sizeof m_data.sys_name] = {};
    const std::int32_t status = zil_get_string(CZilOptionAccess::endpoint(*this), kSysName, true, text, sizeof text, false);
    if (status == luc::kOk) zil_copy_text(m_data.sys_name, text);
    return status;
}

std::int32_t CZilDevCommOption::refresh_hrdevice_table() {
    std::int32_t parsed = luc::kOk, lost = luc::kOk;
    const std::int32_t status = read_rows(CZilOptionAccess::endpoint(*this), kHrDeviceColumns, count_of(kHrDeviceColumns), &lost,
                                          [&](CZilRowReader& row) {
        std::int32_t index = 0, device_status = 0;
        char description[sizeof m_data.devices[0].description] = {};
        row.read_int(&index);
        row.read_text(description, sizeof description);
        row.read_int(&device_status);
        // The flags are only ever raised in these row lambdas, never lowered, so they depend on
        // initialize_data having cleared them before the table is read.
        if (index == 105 && device_status == kDeviceRunning) m_data.device_105_running = true;
        if (index == 108 && device_status == kDeviceRunning) m_data.device_108_running = true;
        if (index == kRomVersionDevice) {
            zil_copy_text(m_data.rom_version, description);
            // parse_version_value reads m_data.rom_version, so the copy has to come first. Its
            // result is held back in `parsed` to let the remaining rows be stored. When no row has
            // index 10, `parsed` stays kOk and the version numbers keep their initial values.
            parsed = parse_version_value();
        }
        // Rows beyond kMaxDevices are dropped without an error. The version and the running flags
        // are taken above this test, so they still work for a device that no longer fits;
        // has_device_index sees stored devices only.
        if (m_data.device_count < kMaxDevices) {
            SDeviceEntry& e = m_data.devices[m_data.device_count++];
            e.index = index;
            e.status = device_status;
            zil_copy_text(e.description, description);
        }
    });
    if (status != luc::kOk) return status;
    // A failed walk is reported first, then an unreadable version, then a lost value. Either of
    // the last two also ends refresh_options, although the table has been stored by then.
    return parsed != luc::kOk ? parsed : lost;
}

std::int32_t CZilDevCommOption::refresh_input_tray_table() {
    std::int32_t r = 0, lost = luc::kOk;
    const std::int32_t status = read_rows(CZilOptionAccess::endpoint(*this), kInputColumns, count_of(kInputColumns), &lost,
                                          [&](CZilRowReader& row) {
        // Counts walked rows from 1, so InputTrayIndex is the tray's place in the walk and not a
        // number read from the device. The tray at get_option index 0 reports 1.
        ++r;
        std::int32_t type = 0, unit = 0, feed = 0, xfeed = 0, capacity_unit = 0, max_capacity = 0, level = 0;
        // The seven integers are read in the order of kInputColumns, followed by the three texts;
        // swapping two names in this list would silently exchange their values.
        for (std::int32_t* field : {&type, &unit, &feed, &xfeed, &capacity_unit, &max_capacity, &level}) {
            row.read_int(field);
        }
        SInputTrayEntry e{};
        row.read_text(e.name, sizeof e.name);
        row.read_text(e.description, sizeof e.description);
        row.read_text(e.media_type, sizeof e.media_type);
        e.index = r;
        e.type = type;
        // These two are set before their addresses go to the conversion, so they are the result
        // wherever it writes nothing.
        e.media_size = 10000;
        e.media_direction = 1;
        MediaDimensionToMediumSize(unit, feed, xfeed, &e.media_size, &e.media_direction);
        // Capacity and level are kept only when counted in sheets. With unit 8, maximum 500 and
        // level 250, the maximum is stored as 500 and the percentage is computed from both; with
        // another unit, both fields become -1, whatever the device reported.
        if (capacity_unit == kCapacityUnitSheets) {
            e.max_capacity_sheets = max_capacity;
            e.current_level_percent = zil_level_percent(max_capacity, level);
        } else {
            e.max_capacity_sheets = -1;
            e.current_level_percent = -1;
        }
        e.dim_feed_chosen = feed;
        e.dim_xfeed_chosen = xfeed;
        if (type == kTrayTypeMsi) m_data.in_tray_msi = true;
        // The tray type is tested before this limit, so a tray that is not stored can still set
        // in_tray_msi. input_tray_count never exceeds the array and is the bound that find_option
        // checks.
        if (m_data.input_tray_count < kMaxInputTrays) m_data.input_trays[m_data.input_tray_count++] = e;
    });
    return status != luc::kOk ? status : lost;
}

std::int32_t CZilDevCommOption::refresh_output_tray_table() {
    std::int32_t r = 0, lost = luc::kOk;
    const std::int32_t status = read_rows(CZilOptionAccess::endpoint(*this), kOutputColumns, count_of(kOutputColumns), &lost,
                                          [&](CZilRowReader& row) {
        ++r;
        std::int32_t type = 0, stacking = 0;
        char name[64] = {};
        row.read_int(&type);
        row.read_text(name, sizeof name);  // read to keep the column order; not kept
        row.read_int(&stacking);
        if (stacking == kOffsetStacking) m_data.offset_stacking = true;
        if (m_data.output_tray_count < kMaxOutputTrays) {
            m_data.output_trays[m_data.output_tray_count++] = SOutputTrayEntry{r, type, stacking};
        }
    });
    return status != luc::kOk ? status : lost;
}

std::int32_t CZilDevCommOption::refresh_memory_size() {
    int value = 0;
    const std::int32_t status = zil_get_integer(CZilOptionAccess::endpoint(*this), kMemorySize, true, &value);
    if (status == luc::kOk) m_data.memory_size_kb = value;
    return status;
}

std::int32_t CZilDevCommOption::refresh_prt_media_table() {
    std::int32_t lost = luc::kOk;
    const std::int32_t status = read_rows(CZilOptionAccess::endpoint(*this), kMediaPathColumns, count_of(kMediaPathColumns), &lost,
                                          [&](CZilRowReader& row) {
        std::int32_t path_type = 0;
        row.read_int(&path_type);
        // One matching row is enough, and later rows of other types do not undo it. The
        // DuplexModule option reads this flag and not the device table.
        if (path_type == 3 || path_type == 4) m_data.duplex_module = true;
    });
    return status != luc::kOk ? status : lost;
}

std::int32_t CZilDevCommOption::refresh_netware_attributes() {
    char text[sizeof m_data.netware_sap_unit_name] = {};
    const std::int32_t status =
        zil_get_string(CZilOptionAccess::endpoint(*this), kNetwareSapUnitName, false, text, sizeof text, true);
    if (status == luc::kOk) zil_copy_text(m_data.netware_sap_unit_name, text);
    return status;
}

std::int32_t CZilDevCommOption::refresh_ovm_hrdev_detail_setting() {
    // The fifth request value and the last field, user_prompt, belong together, as do the others
    // by position. Starting at -1 marks a setting as having no value until the request writes one.
    int values[5] = {-1, -1, -1, -1, -1};
    const std::int32_t status =
        zil_get_integers(CZilOptionAccess::endpoint(*this), kDetailSettings, count_of(kDetailSettings), false, values, 5);
    std::int32_t* const fields[5] = {&m_data.paper_size_group, &m_data.paper_size_8k, &m_data.print_limited_color,
                                     &m_data.min_password_length, &m_data.user_prompt};
    if (status != luc::kOk) return status;
    for (int i = 0; i < 5; ++i) {
        // A negative value leaves the field at its initial value. For example, {0, -1, 1, 8, -1}
        // stores the size group, the limited colour setting and the password length, and skips the
        // other two; 0 counts as a real value.
        if (values[i] >= 0) *fields[i] = values[i];
    }
    return luc::kOk;
}


std::int32_t CZilDevCommOption::parse_version_value() {
    int major = 0, minor = 0, revision = 0;
    // "Printer Controller v1.20.3 - Processor" gives 1, 20 and 3. A text with only two numbers
    // makes sscanf return 2 and fails, and because the numbers are read into locals, no partial
    // version is stored. The count reaches 3 at the third number, so the words after it do not
    // affect the result.
    if (std::sscanf(m_data.rom_version, "Printer Controller v%d.%d.%d - Processor", &major, &minor, &revision) == 3) {
        m_data.rom_version_major = major;
        m_data.rom_version_minor = minor;
        m_data.rom_version_revision = revision;
        return luc::kOk;
    }
    luc_log("Zil", LOG_ERROR, "invalid PrinterROMVersion format");
    return luc::kFailed;
}

// Presence alone counts: the stored status is not examined, so a device that is listed but not
// running is still found.
bool CZilDevCommOption::has_device_index(int index) const {
    for (std::int32_t i = 0; i < m_data.device_count; ++i) {
        if (m_data.devices[i].index == index) return true;
    }
    return false;
}

void CZilDevCommOption::MediaDimensionToMediumSize(std::int32_t unit, std::int32_t feed, std::int32_t xfeed,
                                                   std::int32_t* size, std::int32_t* direction) {
    zil_media_dimension_to_medium_size(unit, feed, xfeed, size, direction);
}

void CZilDevCommOption::ConvertMediumLevel(std::int32_t unit, std::int32_t max_capacity, std::int32_t level,
                                           std::int32_t* max_out, std::int32_t* percent) {
    zil_convert_medium_level(unit, max_capacity, level, max_out, percent);
}

std::int32_t CZilDevCommOption::get_option(const char* name, const char** value, int index) const {
    if (name == nullptr || value == nullptr) return luc::kInvalidArg;
    struct STextOption {
        const char* name;
        const char* scalar;
        // A byte offset serves char arrays of any length, whereas a pointer to member would fix
        // the array size in its type.
        std::size_t tray_offset;  // used when scalar is null
        const char* of_tray(const SInputTrayEntry& tray) const {
            return reinterpret_cast<const char*>(&tray) + tray_offset;
        }
    };
    const STextOption options[] = {
        {"PrinterRomVersion", m_data.rom_version, 0},
        {"SysName", m_data.sys_name, 0},
        {"NetWareSAPUnitName", m_data.netware_sap_unit_name, 0},
        {"InputTrayName", nullptr, offsetof(SInputTrayEntry, name)},
        {"InputTrayDescription", nullptr, offsetof(SInputTrayEntry, description)},
        {"InputTrayMediaType", nullptr, offsetof(SInputTrayEntry, media_type)},
    };
    const char* text = nullptr;
    const std::int32_t status = find_option(options, name, index, m_data.input_trays, m_data.input_tray_count, &text);
    // The caller gets a pointer into m_data, not a copy. Its text changes with the next refresh
    // and is gone with the object; on failure *value is left alone.
    if (status == luc::kOk) *value = text;
    return status;
}

// No option has this type, so once the pointers are checked, every name gets kNotSupported.
std::int32_t CZilDevCommOption::get_option(const char* name, std::uint32_t* value, int) const {
    if (name == nullptr || value == nullptr) return luc::kInvalidArg;
    return luc::kNotSupported;
}

std::int32_t CZilDevCommOption::get_option(const char* name, std::int32_t* value, int index) const {
    if (name == nullptr || value == nullptr) return luc::kInvalidArg;
    struct SIntOption {
        const char* name;
        const std::int32_t* scalar;   // non-indexed value
        std::int32_t SInputTrayEntry::*tray;  // indexed value
        const std::int32_t* of_tray(const SInputTrayEntry& entry) const { return &(entry.*tray); }
    };
    // Whole megabytes, rounded down: 524288 gives 512 and 1500 gives 1. The table below holds the
    // address of this local, which is why the value is copied out before returning.
    const std::int32_t memory_mb = m_data.memory_size_kb / 1024;
    const SIntOption options[] = {
        {"MemorySizeInKByte", &m_data.memory_size_kb, nullptr},
        {"MemorySizeInMByte", &memory_mb, nullptr},
        {"NumberOfInputTray", &m_data.input_tray_count, nullptr},
        {"InputTrayIndex", nullptr, &SInputTrayEntry::index},
        {"InputTrayType", nullptr, &SInputTrayEntry::type},
        {"InputTrayMaxCapacityInSheets", nullptr, &SInputTrayEntry::max_capacity_sheets},
        {"InputTrayCurrentLevelInPercent", nullptr, &SInputTrayEntry::current_level_percent},
        {"InputTrayMediaSize", nullptr, &SInputTrayEntry::media_size},
        {"InputTrayMediaDirection", nullptr, &SInputTrayEntry::media_direction},
        {"InputTrayMediaDimFeedDirChosen", nullptr, &SInputTrayEntry::dim_feed_chosen},
        {"InputTrayMediaDimXFeedDirChosen", nullptr, &SInputTrayEntry::dim_xfeed_chosen},
        {"PrinterRomVersionMajor", &m_data.rom_version_major, nullptr},
        {"PrinterRomVersionMinor", &m_data.rom_version_minor, nullptr},
        {"PrinterRomVersionRevision", &m_data.rom_version_revision, nullptr},
        {"PaperSizeGroupSetting", &m_data.paper_size_group, nullptr},
        {"PaperSize8KSetting", &m_data.paper_size_8k, nullptr},
        {"PrintLimitedColorSetting", &m_data.print_limited_color, nullptr},
        {"UserPromptSetting", &m_data.user_prompt, nullptr},
        {"MinPasswordLength", &m_data.min_password_length, nullptr},
    };
    const std::int32_t* field = nullptr;
    const std::int32_t status = find_option(options, name, index, m_data.input_trays, m_data.input_tray_count, &field);
    if (status == luc::kOk) *value = *field;
    return status;
}

std::int32_t CZilDevCommOption::get_option(const char* name, bool* value, int) const {
    if (name == nullptr || value == nullptr) return luc::kInvalidArg;
    struct SBoolOption {
        const char* name;
        int device_index;  // -1: the flag below
        const bool* flag;
    };
    const SBoolOption options[] = {
        {"Scanner", 102, nullptr},  {"Copier", 103, nullptr},
        {"HardDisk", 11, nullptr},  {"DuplexModule", -1, &m_data.duplex_module},
        {"InTrayMSI", -1, &m_data.in_tray_msi},
        {"InTrayEx1", 110, nullptr}, {"InTrayEx3", 111, nullptr},
    };
    // A null flag means the option is answered by looking for its device index, so "Scanner" is
    // true when device 102 is among the stored rows. Before a refresh has stored devices, such
    // options are false and still return kOk.
    for (const SBoolOption& o : options) {
        if (std::strcmp(name, o.name) != 0) continue;
        *value = o.flag != nullptr ? *o.flag : has_device_index(o.device_index);
        return luc::kOk;
    }
    return luc::kNotSupported;
}
