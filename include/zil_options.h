// Exported option classes of libzil: named device options read from an opened
// printer. `long` of the Windows build is std::int32_t here and `unsigned long`
// std::uint32_t, so the object layout is the same on every platform.
#pragma once

#include <cstdint>

#if defined(_WIN32) && defined(ZIL_BUILDING_LIBRARY)
#define ZIL_OPTION_EXPORT __declspec(dllexport)
#elif defined(_WIN32)
#define ZIL_OPTION_EXPORT __declspec(dllimport)
#else
#define ZIL_OPTION_EXPORT __attribute__((visibility("default")))
#endif

class IZilPluginUSM;

#ifndef LUC_V3_PARAMS_DEFINED
#define LUC_V3_PARAMS_DEFINED
// SNMPv3 parameters handed to a request component. The texts are borrowed.
struct LucV3Params {
    const char* user_name;
    std::int32_t security_level;
    std::int32_t auth_protocol;
    std::int32_t priv_protocol;
    const char* auth_pass_phrase;
    const char* priv_pass_phrase;
    const char* context_name;
};
#endif

class ZIL_OPTION_EXPORT CZilDevCommOption {
public:
    // Transport numbers of the library's network addresses: 1 UDP over IPv4,
    // 2 IPX, 4 UDP over IPv6.
    using EProtocol = std::int32_t;

    enum : std::int32_t {
        kMaxDevices = 50,
        kMaxInputTrays = 20,
        kMaxOutputTrays = 20,
    };

    struct SDeviceEntry {
        std::int32_t index;
        std::int32_t status;
        char description[64];
    };

    struct SInputTrayEntry {
        std::int32_t index;
        std::int32_t type;
        std::int32_t media_size;
        std::int32_t media_direction;
        std::int32_t max_capacity_sheets;
        std::int32_t current_level_percent;
        std::int32_t dim_feed_chosen;
        std::int32_t dim_xfeed_chosen;
        char name[64];
        char description[256];
        char media_type[256];
    };

    struct SOutputTrayEntry {
        std::int32_t index;
        std::int32_t type;
        std::int32_t offset_stacking;
    };

    CZilDevCommOption();
    CZilDevCommOption(const CZilDevCommOption& other);
    CZilDevCommOption& operator=(const CZilDevCommOption& other);

    virtual void destroy();                                            // 0
    virtual void SetCommunityStr(const char* community);               // 1
    virtual std::int32_t refresh_options();                            // 2
    virtual std::int32_t Init(EProtocol protocol, const char* address, IZilPluginUSM* usm,
                              std::uint32_t timeout, std::uint32_t retries,
                              std::uint32_t max_message_size);         // 3
    virtual bool is_supported_OID(const char* oid) = 0;                // 4
    virtual std::int32_t get_option(const char* name, const char** value, int index) const;    // 5
    virtual std::int32_t get_option(const char* name, std::uint32_t* value, int index) const;  // 6
    virtual std::int32_t get_option(const char* name, std::int32_t* value, int index) const;   // 7
    virtual std::int32_t get_option(const char* name, bool* value, int index) const;          // 8
    virtual ~CZilDevCommOption();                                      // 9

protected:
    std::int32_t refresh_system_attributes();
    std::int32_t refresh_hrdevice_table();
    std::int32_t refresh_input_tray_table();
    std::int32_t refresh_output_tray_table();
    std::int32_t refresh_memory_size();
    std::int32_t refresh_prt_media_table();
    std::int32_t refresh_netware_attributes();
    std::int32_t refresh_ovm_hrdev_detail_setting();
    std::int32_t parse_version_value();
    bool has_device_index(int index) const;
    void initialize_data();
    void MediaDimensionToMediumSize(std::int32_t unit, std::int32_t feed, std::int32_t xfeed,
                                    std::int32_t* size, std::int32_t* direction);
    void ConvertMediumLevel(std::int32_t unit, std::int32_t max_capacity, std::int32_t level,
                            std::int32_t* max_out, std::int32_t* percent);

    // Connection data.
    EProtocol m_protocol;
    char m_address[64];
    std::uint16_t m_port;
    std::uint32_t m_timeout;
    std::uint32_t m_retries;
    std::uint32_t m_max_message_size;
    std::int32_t m_version;
    LucV3Params m_v3_params;
    char m_community[256];
    bool m_community_set;

    // Option data block: zeroed by the constructor and by every refresh.
    struct SOptionData {
        char rom_version[64];
        char sys_name[256];
        char netware_sap_unit_name[256];
        bool duplex_module;
        bool in_tray_msi;
        bool offset_stacking;
        bool device_105_running;
        bool device_108_running;
        std::int32_t memory_size_kb;
        std::int32_t rom_version_major;
        std::int32_t rom_version_minor;
        std::int32_t rom_version_revision;
        std::int32_t paper_size_group;
        std::int32_t paper_size_8k;
        std::int32_t print_limited_color;
        std::int32_t min_password_length;
        std::int32_t user_prompt;
        std::int32_t device_count;
        SDeviceEntry devices[kMaxDevices];
        std::int32_t input_tray_count;
        SInputTrayEntry input_trays[kMaxInputTrays];
        std::int32_t output_tray_count;
        SOutputTrayEntry output_trays[kMaxOutputTrays];
    } m_data;
};

class ZIL_OPTION_EXPORT CZilMirrenHighOption : public CZilDevCommOption {
public:
    CZilMirrenHighOption();
    CZilMirrenHighOption(const CZilMirrenHighOption& other);
    CZilMirrenHighOption& operator=(const CZilMirrenHighOption& other);

    std::int32_t Init(EProtocol protocol, const char* address, IZilPluginUSM* usm,
                      std::uint32_t timeout, std::uint32_t retries,
                      std::uint32_t max_message_size) override;                            // 3
    bool is_supported_OID(const char* oid) override;                                        // 4
    std::int32_t get_option(const char* name, const char** value, int index) const override;  // 5
    using CZilDevCommOption::get_option;                                                    // 6
    std::int32_t get_option(const char* name, std::int32_t* value, int index) const override; // 7
    std::int32_t get_option(const char* name, bool* value, int index) const override;        // 8
    ~CZilMirrenHighOption() override;                                                        // 9

private:
    std::int32_t is_supported_device();

    char m_device_oid[256];
};
