// CZilDevCommOption: named options of one device, refreshed in one block.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

#include "zil_options.h"

#include "components/get_data.h"
#include "device/device_request.h"
#include "device/medium_size.h"
#include "device/row_values.h"
#include "device/text_copy.h"
#include "device/usm_plugin.h"
#include "framework/log.h"
#include "framework/status.h"

namespace {

constexpr std::int32_t kIndexOutOfRange = luc::kIndexRange;

constexpr char kSysName[] = "1.3.6.1.2.1.1.5";
constexpr char kMemorySize[] = "1.3.6.1.2.1.25.2.2";
constexpr char kNetwareSapUnitName[] = "1.3.6.1.4.1.253.8.64.4.2.1.7.10.19159104";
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

template <std::size_t N>
constexpr std::size_t count_of(const char* const (&)[N]) {
    return N;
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

CZilDevCommOption::CZilDevCommOption(const CZilDevCommOption& other) = default;
CZilDevCommOption& CZilDevCommOption::operator=(const CZilDevCommOption& other) = default;
CZilDevCommOption::~CZilDevCommOption() = default;

void CZilDevCommOption::destroy() { delete this; }

void CZilDevCommOption::SetCommunityStr(const char* community) {
    zil_copy_text(m_community, community);
    m_community_set = true;
}

std::int32_t CZilDevCommOption::Init(EProtocol protocol, const char* address, IZilPluginUSM* usm,
                                     std::uint32_t timeout, std::uint32_t retries,
                                     std::uint32_t max_message_size) {
    if (address == nullptr || usm == nullptr) return luc::kInvalidArg;
    // A cut address would name another device: refuse what does not fit.
    if (std::strlen(address) >= sizeof m_address) return luc::kInvalidArg;
    std::uint16_t port = 0;
    if (!zil_agent_port(protocol, &port)) return luc::kInvalidArg;
    zil_copy_text(m_address, address);
    m_protocol = protocol;
    m_port = port;
    m_timeout = timeout;
    m_retries = retries;
    m_max_message_size = max_message_size;
    zil_read_usm(usm, &m_version, &m_v3_params);
    return luc::kOk;
}

void CZilDevCommOption::initialize_data() { m_data = SOptionData{}; }

std::int32_t CZilDevCommOption::refresh_options() {
    initialize_data();
    std::int32_t (CZilDevCommOption::*const steps[])() = {
        &CZilDevCommOption::refresh_system_attributes,   &CZilDevCommOption::refresh_hrdevice_table,
        &CZilDevCommOption::refresh_input_tray_table,    &CZilDevCommOption::refresh_output_tray_table,
        &CZilDevCommOption::refresh_memory_size,         &CZilDevCommOption::refresh_prt_media_table,
        &CZilDevCommOption::refresh_netware_attributes,  &CZilDevCommOption::refresh_ovm_hrdev_detail_setting,
    };
    zil_row_failure_take();
    for (auto step : steps) {
        std::int32_t status = (this->*step)();
        if (status == luc::kOk) status = zil_row_failure_take();
        if (status != luc::kOk) return status;
    }
    return luc::kOk;
}

// The connection data of this object as the request helpers want it.
#define OPTION_CONNECTION()                                                                       \
    zil_make_connection(m_address, m_protocol, m_port, m_version, &m_v3_params,                   \
                        static_cast<std::int32_t>(m_timeout), static_cast<std::int32_t>(m_retries), \
                        m_max_message_size, m_community_set ? m_community : nullptr)

std::int32_t CZilDevCommOption::refresh_system_attributes() {
    char text[sizeof m_data.sys_name] = {};
    const std::int32_t status = zil_get_string(OPTION_CONNECTION(), kSysName, true, text, sizeof text, false);
    if (status == luc::kOk) zil_copy_text(m_data.sys_name, text);
    return status;
}

std::int32_t CZilDevCommOption::refresh_hrdevice_table() {
    CZilTableRows rows;
    std::int32_t status = rows.walk(OPTION_CONNECTION(), kHrDeviceColumns, count_of(kHrDeviceColumns));
    if (status != luc::kOk) return status;
    while (ILusPdu* row = rows.next()) {
        std::int32_t index = 0, device_status = 0;
        char description[sizeof m_data.devices[0].description] = {};
        zil_row_int(row, &index);
        zil_row_text(row, description, sizeof description);
        zil_row_int(row, &device_status);
        if (index == 105 && device_status == kDeviceRunning) m_data.device_105_running = true;
        if (index == 108 && device_status == kDeviceRunning) m_data.device_108_running = true;
        if (index == kRomVersionDevice) {
            zil_copy_text(m_data.rom_version, description);
            status = parse_version_value();
        }
        if (m_data.device_count < kMaxDevices) {
            SDeviceEntry& e = m_data.devices[m_data.device_count++];
            e.index = index;
            e.status = device_status;
            zil_copy_text(e.description, description);
        }
    }
    return status;
}

std::int32_t CZilDevCommOption::refresh_input_tray_table() {
    CZilTableRows rows;
    const std::int32_t status = rows.walk(OPTION_CONNECTION(), kInputColumns, count_of(kInputColumns));
    if (status != luc::kOk) return status;
    std::int32_t r = 0;
    while (ILusPdu* row = rows.next()) {
        ++r;
        std::int32_t type = 0, unit = 0, feed = 0, xfeed = 0, capacity_unit = 0, max_capacity = 0, level = 0;
        zil_row_int(row, &type);
        zil_row_int(row, &unit);
        zil_row_int(row, &feed);
        zil_row_int(row, &xfeed);
        zil_row_int(row, &capacity_unit);
        zil_row_int(row, &max_capacity);
        zil_row_int(row, &level);
        SInputTrayEntry e{};
        zil_row_text(row, e.name, sizeof e.name);
        zil_row_text(row, e.description, sizeof e.description);
        zil_row_text(row, e.media_type, sizeof e.media_type);
        e.index = r;
        e.type = type;
        e.media_size = 10000;
        e.media_direction = 1;
        MediaDimensionToMediumSize(unit, feed, xfeed, &e.media_size, &e.media_direction);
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
        if (m_data.input_tray_count < kMaxInputTrays) m_data.input_trays[m_data.input_tray_count++] = e;
    }
    return luc::kOk;
}

std::int32_t CZilDevCommOption::refresh_output_tray_table() {
    CZilTableRows rows;
    const std::int32_t status = rows.walk(OPTION_CONNECTION(), kOutputColumns, count_of(kOutputColumns));
    if (status != luc::kOk) return status;
    std::int32_t r = 0;
    while (ILusPdu* row = rows.next()) {
        ++r;
        std::int32_t type = 0, stacking = 0;
        char name[64] = {};
        zil_row_int(row, &type);
        zil_row_text(row, name, sizeof name);  // read to keep the column order; not kept
        zil_row_int(row, &stacking);
        if (stacking == kOffsetStacking) m_data.offset_stacking = true;
        if (m_data.output_tray_count < kMaxOutputTrays) {
            m_data.output_trays[m_data.output_tray_count++] = SOutputTrayEntry{r, type, stacking};
        }
    }
    return luc::kOk;
}

std::int32_t CZilDevCommOption::refresh_memory_size() {
    int value = 0;
    const std::int32_t status = zil_get_integer(OPTION_CONNECTION(), kMemorySize, true, &value);
    if (status == luc::kOk) m_data.memory_size_kb = value;
    return status;
}

std::int32_t CZilDevCommOption::refresh_prt_media_table() {
    CZilTableRows rows;
    const std::int32_t status = rows.walk(OPTION_CONNECTION(), kMediaPathColumns, count_of(kMediaPathColumns));
    if (status != luc::kOk) return status;
    while (ILusPdu* row = rows.next()) {
        std::int32_t path_type = 0;
        zil_row_int(row, &path_type);
        if (path_type == 3 || path_type == 4) m_data.duplex_module = true;
    }
    return luc::kOk;
}

std::int32_t CZilDevCommOption::refresh_netware_attributes() {
    char text[sizeof m_data.netware_sap_unit_name] = {};
    const std::int32_t status =
        zil_get_string(OPTION_CONNECTION(), kNetwareSapUnitName, false, text, sizeof text, true);
    if (status == luc::kOk) zil_copy_text(m_data.netware_sap_unit_name, text);
    return status;
}

std::int32_t CZilDevCommOption::refresh_ovm_hrdev_detail_setting() {
    int values[5] = {-1, -1, -1, -1, -1};
    const std::int32_t status =
        zil_get_integers(OPTION_CONNECTION(), kDetailSettings, count_of(kDetailSettings), false, values, 5);
    std::int32_t* const fields[5] = {&m_data.paper_size_group, &m_data.paper_size_8k, &m_data.print_limited_color,
                                     &m_data.min_password_length, &m_data.user_prompt};
    if (status != luc::kOk) return status;
    for (int i = 0; i < 5; ++i) {
        if (values[i] >= 0) *fields[i] = values[i];
    }
    return luc::kOk;
}

#undef OPTION_CONNECTION

std::int32_t CZilDevCommOption::parse_version_value() {
    int major = 0, minor = 0, revision = 0;
    if (std::sscanf(m_data.rom_version, "Printer Controller v%d.%d.%d - Processor", &major, &minor, &revision) == 3) {
        m_data.rom_version_major = major;
        m_data.rom_version_minor = minor;
        m_data.rom_version_revision = revision;
        return luc::kOk;
    }
    luc_log("Zil", LOG_ERROR, "invalid PrinterROMVersion format");
    return luc::kFailed;
}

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
        std::size_t tray_offset;  // used when scalar is null
    };
    const STextOption options[] = {
        {"PrinterRomVersion", m_data.rom_version, 0},
        {"SysName", m_data.sys_name, 0},
        {"NetWareSAPUnitName", m_data.netware_sap_unit_name, 0},
        {"InputTrayName", nullptr, offsetof(SInputTrayEntry, name)},
        {"InputTrayDescription", nullptr, offsetof(SInputTrayEntry, description)},
        {"InputTrayMediaType", nullptr, offsetof(SInputTrayEntry, media_type)},
    };
    for (const STextOption& o : options) {
        if (std::strcmp(name, o.name) != 0) continue;
        if (o.scalar != nullptr) {
            *value = o.scalar;
            return luc::kOk;
        }
        if (index < 0 || index >= m_data.input_tray_count) return kIndexOutOfRange;
        *value = reinterpret_cast<const char*>(&m_data.input_trays[index]) + o.tray_offset;
        return luc::kOk;
    }
    return luc::kNotSupported;
}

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
    };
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
    for (const SIntOption& o : options) {
        if (std::strcmp(name, o.name) != 0) continue;
        if (o.scalar != nullptr) {
            *value = *o.scalar;
            return luc::kOk;
        }
        if (index < 0 || index >= m_data.input_tray_count) return kIndexOutOfRange;
        *value = m_data.input_trays[index].*o.tray;
        return luc::kOk;
    }
    return luc::kNotSupported;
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
    for (const SBoolOption& o : options) {
        if (std::strcmp(name, o.name) != 0) continue;
        *value = o.flag != nullptr ? *o.flag : has_device_index(o.device_index);
        return luc::kOk;
    }
    return luc::kNotSupported;
}
