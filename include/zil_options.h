/**
 * @file zil_options.h
 * @brief Exported option classes of libzil: named device options read from a printer.
 *
 * CZilMirrenHighOption is the class the library itself uses for every opened
 * printer; the C functions ZilRefreshOptions() and `ZilGetOptionValue*`
 * answer through it. An application may also make and use these objects
 * directly (see examples/read_options.cpp). Integers are 32 bits wide
 * (`long` and `unsigned long` of the Windows build), so the object layout is
 * the same on every platform. Objects are not locked: use each from one
 * thread at a time.
 */
#pragma once

#include <cstdint>

#if defined(_WIN32) && defined(ZIL_BUILDING_LIBRARY)
#define ZIL_OPTION_EXPORT __declspec(dllexport)
#elif defined(_WIN32)
#define ZIL_OPTION_EXPORT __declspec(dllimport)
#else
#define ZIL_OPTION_EXPORT __attribute__((visibility("default")))
#endif

/**
 * @brief The SNMP version and SNMPv3 parameters that CZilDevCommOption::Init() reads.
 *
 * Only named here. In order, its virtual operations are: `set(int32_t
 * version, const ZilUsmParameters*)`, `release()`, `get_version()` (-1 none,
 * 0 SNMPv1, 1 SNMPv2c, 2 SNMPv3), `get_user_name()`,
 * `get_security_level()`, `get_auth_protocol()`, `get_priv_protocol()`,
 * `get_auth_pass_phrase()`, `get_priv_pass_phrase()`, `get_context_name()`,
 * then the destructor; the codes are those of ::ZilUsmParameters. An option
 * object keeps the four text pointers, so the object must outlive it.
 */
class IZilPluginUSM;

/** @brief SNMPv3 parameters of an option object, copied from its IZilPluginUSM by Init(). The texts are borrowed from it;
 *  for the printer a handle opens, that is the handle's own copy of the opening's credentials, which a later
 *  discovery does not change. */
struct LucV3Params {
    const char* user_name;        /**< Security (user) name. */
    std::int32_t security_level;  /**< 0 noAuthNoPriv, 1 authNoPriv, 2 authPriv. */
    std::int32_t auth_protocol;   /**< 0 none, 1 MD5, 2 SHA. */
    std::int32_t priv_protocol;   /**< 0 none, 1 DES, 2 AES. */
    const char* auth_pass_phrase; /**< Authentication pass phrase. */
    const char* priv_pass_phrase; /**< Privacy pass phrase. */
    const char* context_name;     /**< SNMPv3 context name. */
};

/**
 * @brief Named options of one printer, read in one block and answered by name.
 *
 * The object keeps the connection data of one printer (Init()), reads a block
 * of option data from it on request (refresh_options()) and answers
 * get_option() calls from that block without further traffic. The option
 * names, their values and indexes are those of the C functions, listed in
 * @ref zil_options. This class leaves is_supported_OID() to its derived
 * class; make a CZilMirrenHighOption.
 *
 * Life cycle: construct, optionally SetCommunityStr(), Init(),
 * refresh_options(), then get_option() as often as needed; end a heap object
 * with destroy() (or delete). Copies share nothing but the SNMPv3 texts,
 * which both borrow from the same IZilPluginUSM. The option object of a
 * printer opened through a handle borrows them from the handle's copy of the
 * credentials of that opening: ZilFindDeviceSNMPEx with other credentials
 * does not change them.
 */
class ZIL_OPTION_EXPORT CZilDevCommOption {
public:
    /** @brief Transport numbers of Init(): 1 UDP over IPv4, 2 IPX, 4 UDP over
     *  IPv6 (note: 4, where the C functions take #ZIL_PROTOCOL_UDP6 = 5). */
    using EProtocol = std::int32_t;

    /** @brief Capacities of the option data block. */
    enum : std::int32_t {
        kMaxDevices = 50,     /**< Host-resources devices kept; further rows are ignored. */
        kMaxInputTrays = 20,  /**< Input trays kept; further rows are ignored. */
        kMaxOutputTrays = 20, /**< Output trays kept; further rows are ignored. */
    };

    /** @brief One hrDeviceTable row as kept by the refresh. */
    struct SDeviceEntry {
        std::int32_t index;    /**< hrDeviceIndex. */
        std::int32_t status;   /**< hrDeviceStatus (2 running). */
        char description[64];  /**< hrDeviceDescr, cut to 63 bytes. */
    };

    /** @brief One prtInputTable row as kept by the refresh. */
    struct SInputTrayEntry {
        std::int32_t index;                 /**< 1-based position of the row in the walk ("InputTrayIndex"). */
        std::int32_t type;                  /**< prtInputType ("InputTrayType"). */
        std::int32_t media_size;            /**< Medium size code; 10000 not recognised ("InputTrayMediaSize"). */
        std::int32_t media_direction;       /**< 3 long edge fed, 2 short edge fed, 1 not recognised ("InputTrayMediaDirection"). */
        std::int32_t max_capacity_sheets;   /**< Maximum in sheets; -1 when the tray does not count sheets. */
        std::int32_t current_level_percent; /**< Level 0 to 100; -1 when not known. */
        std::int32_t dim_feed_chosen;       /**< prtInputMediaDimFeedDirChosen. */
        std::int32_t dim_xfeed_chosen;      /**< prtInputMediaDimXFeedDirChosen. */
        char name[64];                      /**< prtInputName. */
        char description[256];              /**< prtInputDescription. */
        char media_type[256];               /**< prtInputMediaType. */
    };

    /** @brief One prtOutputTable row as kept by the refresh. */
    struct SOutputTrayEntry {
        std::int32_t index;           /**< 1-based position of the row in the walk. */
        std::int32_t type;            /**< prtOutputType. */
        std::int32_t offset_stacking; /**< prtOutputOffsetStacking (3: the bin offsets). */
    };

    /** @brief An object with no connection, no community and all options zero. Sends nothing. */
    CZilDevCommOption();
    /** @brief Copies connection data, community and option data; the SNMPv3 texts stay borrowed. */
    CZilDevCommOption(const CZilDevCommOption& other);
    /** @brief Copies as the copy constructor. */
    CZilDevCommOption& operator=(const CZilDevCommOption& other);

    /** @brief Deletes the object (for objects made with `new`). */
    virtual void destroy();                                            // 0
    /**
     * @brief Sets the read community of the requests that follow.
     * @param community Text of at most 255 bytes (longer is cut); copied. Without
     *                  this call the requests use "public".
     */
    virtual void SetCommunityStr(const char* community);               // 1
    /**
     * @brief Reads every option from the printer again.
     *
     * As ZilRefreshOptions(): clears the block, then reads sysName, the
     * device table, the input and output tray tables, the memory size, the
     * media path table, the NetWare name and the vendor settings, stopping at
     * the first failure (what was read before stays). Four GETs and four
     * walks, each exchange at most (retries + 1) × timeout.
     * @return 0; -1 for a controller version text not understood; -7 for a
     *         missing object or a walk past its limit; -203 and the other
     *         request failures of zil.h; -3.
     */
    virtual std::int32_t refresh_options();                            // 2
    /**
     * @brief Stores the connection data of a printer. Sends nothing here;
     *        CZilMirrenHighOption::Init() also checks the model.
     * @param protocol 1 UDP over IPv4, 2 IPX, 4 UDP over IPv6.
     * @param address  Address text of that protocol, at most 63 bytes; copied.
     * @param usm      SNMP version and SNMPv3 parameters; read now, its texts
     *                 borrowed until this object ends (see IZilPluginUSM).
     * @param timeout  Wait of each attempt, milliseconds.
     * @param retries  Further attempts after the first.
     * @param max_message_size 0 for the library's limit.
     * @return 0; -2 for a null pointer, an address longer than 63 bytes or
     *         another protocol.
     */
    virtual std::int32_t Init(EProtocol protocol, const char* address, IZilPluginUSM* usm,
                              std::uint32_t timeout, std::uint32_t retries,
                              std::uint32_t max_message_size);         // 3
    /** @brief Whether the printer's sysObjectID starts with @p oid; see CZilMirrenHighOption. */
    virtual bool is_supported_OID(const char* oid) = 0;                // 4
    /**
     * @brief Reads a text option of the last refresh.
     * @param name       Option name (see @ref zil_options).
     * @param[out] value Receives a pointer into this object, valid until the
     *                   next refresh_options(), assignment or the object's end.
     * @param index      0-based input tray of the indexed options.
     * @return 0; -2 null pointer; -5 unknown name; -11 index out of range.
     */
    virtual std::int32_t get_option(const char* name, const char** value, int index) const;    // 5
    /** @brief Unsigned options: none exist. @return -2 for a null pointer, else -5. */
    virtual std::int32_t get_option(const char* name, std::uint32_t* value, int index) const;  // 6
    /**
     * @brief Reads an integer option of the last refresh.
     * @param name       Option name (see @ref zil_options).
     * @param[out] value Written only on success.
     * @param index      0-based input tray of the indexed options.
     * @return 0; -2 null pointer; -5 unknown name; -11 index out of range.
     */
    virtual std::int32_t get_option(const char* name, std::int32_t* value, int index) const;   // 7
    /**
     * @brief Reads a boolean option of the last refresh.
     * @param name       Option name (see @ref zil_options).
     * @param[out] value Written only on success.
     * @param index      Not used.
     * @return 0; -2 null pointer; -5 unknown name.
     */
    virtual std::int32_t get_option(const char* name, bool* value, int index) const;          // 8
    /** @brief Releases nothing but the object itself. */
    virtual ~CZilDevCommOption();                                      // 9

protected:
    /** @brief Reads sysName into SOptionData::sys_name. @return 0 or the request's failure. */
    std::int32_t refresh_system_attributes();
    /** @brief Walks hrDeviceTable: device entries, the controller version (device 10). @return 0, -1 or the request's failure. */
    std::int32_t refresh_hrdevice_table();
    /** @brief Walks prtInputTable into the input tray entries. @return 0 or the request's failure. */
    std::int32_t refresh_input_tray_table();
    /** @brief Walks prtOutputTable into the output tray entries. @return 0 or the request's failure. */
    std::int32_t refresh_output_tray_table();
    /** @brief Reads hrMemorySize. @return 0 or the request's failure. */
    std::int32_t refresh_memory_size();
    /** @brief Walks the media path types: a duplex path sets SOptionData::duplex_module. @return 0 or the request's failure. */
    std::int32_t refresh_prt_media_table();
    /** @brief Reads the NetWare SAP unit name. @return 0 or the request's failure. */
    std::int32_t refresh_netware_attributes();
    /** @brief Reads the five vendor settings in one GET; a negative value leaves 0. @return 0 or the request's failure. */
    std::int32_t refresh_ovm_hrdev_detail_setting();
    /** @brief Parses SOptionData::rom_version ("Printer Controller vN.N.N - Processor"). @return 0, or -1 when it does not match. */
    std::int32_t parse_version_value();
    /** @brief Whether a kept device entry has hrDeviceIndex @p index. */
    bool has_device_index(int index) const;
    /** @brief Zeroes the option data block. */
    void initialize_data();
    /**
     * @brief Finds the medium size code of a tray's chosen dimensions.
     *
     * Only for @p unit 4 (micrometres) and dimensions of 0 or more: the first
     * known size whose edges lie within 2000 µm of the dimensions gives
     * @p size its code and @p direction 3 (feed ≥ cross-feed) or 2. Otherwise
     * both outputs stay as they were.
     */
    void MediaDimensionToMediumSize(std::int32_t unit, std::int32_t feed, std::int32_t xfeed,
                                    std::int32_t* size, std::int32_t* direction);
    /**
     * @brief Converts a tray level for @p unit 8 (sheets); other units change nothing.
     *
     * @p max_out receives @p max_capacity; @p percent (level × 100 + 50) /
     * max_capacity, or -1 when the level is negative or the capacity below 1.
     */
    void ConvertMediumLevel(std::int32_t unit, std::int32_t max_capacity, std::int32_t level,
                            std::int32_t* max_out, std::int32_t* percent);

    /** @cond ZIL_INTERNAL */
    // The library's requests read the connection data through it.
    friend struct CZilOptionAccess;
    /** @endcond */

    // Connection data.
    EProtocol m_protocol;             /**< Transport given to Init(). */
    char m_address[64];               /**< Address text given to Init(). */
    std::uint16_t m_port;             /**< 161, or 36879 for IPX. */
    std::uint32_t m_timeout;          /**< Wait of each attempt, milliseconds. */
    std::uint32_t m_retries;          /**< Further attempts after the first. */
    std::uint32_t m_max_message_size; /**< 0: the library's limit. */
    std::int32_t m_version;           /**< SNMP version: 2 SNMPv3, other community-based. */
    LucV3Params m_v3_params;          /**< SNMPv3 parameters, texts borrowed from the IZilPluginUSM. */
    char m_community[256];            /**< Read community, when m_community_set. */
    bool m_community_set;             /**< Whether SetCommunityStr() was called. */

    /** @brief Option data block: zeroed by the constructor and by every refresh. */
    struct SOptionData {
        char rom_version[64];            /**< "PrinterRomVersion". */
        char sys_name[256];              /**< "SysName". */
        char netware_sap_unit_name[256]; /**< "NetWareSAPUnitName". */
        bool duplex_module;              /**< "DuplexModule". */
        bool in_tray_msi;                /**< "InTrayMSI". */
        bool offset_stacking;            /**< An output tray offsets (no option reads it). */
        bool device_105_running;         /**< Device 105 is running (no option reads it). */
        bool device_108_running;         /**< Device 108 is running (no option reads it). */
        std::int32_t memory_size_kb;     /**< "MemorySizeInKByte". */
        std::int32_t rom_version_major;  /**< "PrinterRomVersionMajor". */
        std::int32_t rom_version_minor;  /**< "PrinterRomVersionMinor". */
        std::int32_t rom_version_revision; /**< "PrinterRomVersionRevision". */
        std::int32_t paper_size_group;   /**< "PaperSizeGroupSetting". */
        std::int32_t paper_size_8k;      /**< "PaperSize8KSetting". */
        std::int32_t print_limited_color; /**< "PrintLimitedColorSetting". */
        std::int32_t min_password_length; /**< "MinPasswordLength". */
        std::int32_t user_prompt;        /**< "UserPromptSetting". */
        std::int32_t device_count;       /**< Device entries kept, 0 to kMaxDevices. */
        SDeviceEntry devices[kMaxDevices]; /**< Device entries. */
        std::int32_t input_tray_count;   /**< "NumberOfInputTray", 0 to kMaxInputTrays. */
        SInputTrayEntry input_trays[kMaxInputTrays]; /**< Input tray entries. */
        std::int32_t output_tray_count;  /**< Output tray entries kept. */
        SOutputTrayEntry output_trays[kMaxOutputTrays]; /**< Output tray entries. */
    } m_data; /**< The option data of the last refresh. */
};

/**
 * @brief The option class of the supported printer family.
 *
 * CZilDevCommOption plus the model check: Init() reads the printer's
 * sysObjectID and accepts only the supported family (sysObjectID
 * 1.3.6.1.4.1.297.1.11.93.1.38.4.1 or below it).
 */
class ZIL_OPTION_EXPORT CZilMirrenHighOption : public CZilDevCommOption {
public:
    /** @brief An object with no connection and all options zero. */
    CZilMirrenHighOption();
    /** @brief Copies the base and the sysObjectID read. */
    CZilMirrenHighOption(const CZilMirrenHighOption& other);
    /** @brief Copies as the copy constructor. */
    CZilMirrenHighOption& operator=(const CZilMirrenHighOption& other);

    /**
     * @brief Stores the connection data, then reads the printer's sysObjectID.
     *
     * Parameters as CZilDevCommOption::Init(). One exchange, at most
     * (@p retries + 1) × @p timeout milliseconds (twice with SNMPv3).
     * @return 0 for a printer of the supported family; -2 for another model
     *         or the argument failures of the base; -7 for an address text of
     *         no known form; -203 and the other request failures of zil.h.
     */
    std::int32_t Init(EProtocol protocol, const char* address, IZilPluginUSM* usm,
                      std::uint32_t timeout, std::uint32_t retries,
                      std::uint32_t max_message_size) override;                            // 3
    /**
     * @brief Whether the sysObjectID read by the last Init() starts with @p oid (plain text).
     * @param oid Dotted OID text; null or empty answers true.
     */
    bool is_supported_OID(const char* oid) override;                                        // 4
    /** @copydoc CZilDevCommOption::get_option(const char*,const char**,int) const */
    std::int32_t get_option(const char* name, const char** value, int index) const override;  // 5
    using CZilDevCommOption::get_option;                                                    // 6
    /** @copydoc CZilDevCommOption::get_option(const char*,std::int32_t*,int) const */
    std::int32_t get_option(const char* name, std::int32_t* value, int index) const override; // 7
    /** @copydoc CZilDevCommOption::get_option(const char*,bool*,int) const */
    std::int32_t get_option(const char* name, bool* value, int index) const override;        // 8
    /** @brief Releases nothing but the object itself. */
    ~CZilMirrenHighOption() override;                                                        // 9

private:
    std::int32_t is_supported_device();

    char m_device_oid[256];
};
