// Reads a printer's named options through the exported option classes.
//
//   read_options ADDRESS [COMMUNITY]
//
// Exits 0 when the printer was opened and every option read, 1 on any failure.
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include <zil.h>
#include <zil_options.h>

// Init() reads the SNMP version and the SNMPv3 parameters through this
// interface, which zil_options.h only names. Its operations, in this order,
// are what the library calls; an application that makes option objects
// itself declares it as here and passes its own implementation.
class IZilPluginUSM {
public:
    virtual void set(std::int32_t version, const ZilUsmParameters* record) = 0;
    virtual void release() = 0;
    virtual std::int32_t get_version() const = 0;
    virtual const char* get_user_name() const = 0;
    virtual std::int32_t get_security_level() const = 0;
    virtual std::int32_t get_auth_protocol() const = 0;
    virtual std::int32_t get_priv_protocol() const = 0;
    virtual const char* get_auth_pass_phrase() const = 0;
    virtual const char* get_priv_pass_phrase() const = 0;
    virtual const char* get_context_name() const = 0;

protected:
    virtual ~IZilPluginUSM() = default;
};

namespace {

// Community-based SNMPv1: no SNMPv3 parameters. The option object keeps the
// text pointers, so this object outlives it (both live in main).
class CommunityOnly final : public IZilPluginUSM {
public:
    void set(std::int32_t, const ZilUsmParameters*) override {}
    void release() override {}
    std::int32_t get_version() const override { return ZIL_SNMP_V1; }
    const char* get_user_name() const override { return ""; }
    std::int32_t get_security_level() const override { return ZIL_USM_NO_AUTH_NO_PRIV; }
    std::int32_t get_auth_protocol() const override { return ZIL_USM_AUTH_NONE; }
    std::int32_t get_priv_protocol() const override { return ZIL_USM_PRIV_NONE; }
    const char* get_auth_pass_phrase() const override { return ""; }
    const char* get_priv_pass_phrase() const override { return ""; }
    const char* get_context_name() const override { return ""; }
};

// The option class takes 4 for UDP over IPv6, not the C functions' 5.
constexpr CZilDevCommOption::EProtocol kUdp = 1;

bool print_integer(const CZilDevCommOption& option, const char* name, int index = 0) {
    std::int32_t value = 0;
    const std::int32_t status = option.get_option(name, &value, index);
    if (status != 0) {
        std::fprintf(stderr, "%s: error %d\n", name, static_cast<int>(status));
        return false;
    }
    std::printf("  %-32s %d\n", name, static_cast<int>(value));
    return true;
}

bool print_text(const CZilDevCommOption& option, const char* name, int index = 0) {
    const char* value = nullptr;  // points into the option object
    const std::int32_t status = option.get_option(name, &value, index);
    if (status != 0) {
        std::fprintf(stderr, "%s: error %d\n", name, static_cast<int>(status));
        return false;
    }
    std::printf("  %-32s %s\n", name, value);
    return true;
}

bool print_boolean(const CZilDevCommOption& option, const char* name) {
    bool value = false;
    const std::int32_t status = option.get_option(name, &value, 0);
    if (status != 0) {
        std::fprintf(stderr, "%s: error %d\n", name, static_cast<int>(status));
        return false;
    }
    std::printf("  %-32s %s\n", name, value ? "yes" : "no");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: read_options ADDRESS [COMMUNITY]\n");
        return 1;
    }
    CommunityOnly parameters;
    CZilMirrenHighOption option;
    if (argc > 2) option.SetCommunityStr(argv[2]);

    // Reads the sysObjectID: one exchange, at most (1 + 1) x 1000 ms.
    std::int32_t status = option.Init(kUdp, argv[1], &parameters, 1000, 1, 0);
    if (status != 0) {
        std::fprintf(stderr, "%s: cannot open the printer (error %d)\n", argv[1], static_cast<int>(status));
        return 1;
    }
    status = option.refresh_options();
    if (status != 0) {
        std::fprintf(stderr, "%s: cannot read the options (error %d)\n", argv[1], static_cast<int>(status));
        return 1;
    }

    bool ok = true;
    std::printf("printer:\n");
    for (const char* name : {"SysName", "PrinterRomVersion", "NetWareSAPUnitName"}) ok = print_text(option, name) && ok;
    for (const char* name : {"PrinterRomVersionMajor", "PrinterRomVersionMinor", "PrinterRomVersionRevision",
                             "MemorySizeInKByte", "MemorySizeInMByte", "PaperSizeGroupSetting",
                             "PaperSize8KSetting", "PrintLimitedColorSetting", "UserPromptSetting",
                             "MinPasswordLength"}) {
        ok = print_integer(option, name) && ok;
    }
    for (const char* name : {"Scanner", "Copier", "HardDisk", "DuplexModule", "InTrayMSI", "InTrayEx1", "InTrayEx3"}) {
        ok = print_boolean(option, name) && ok;
    }

    std::int32_t trays = 0;
    if (option.get_option("NumberOfInputTray", &trays, 0) != 0) return 1;
    for (int i = 0; i < trays; ++i) {  // the indexed options count trays from 0
        std::printf("input tray %d:\n", i);
        for (const char* name : {"InputTrayName", "InputTrayDescription", "InputTrayMediaType"}) {
            ok = print_text(option, name, i) && ok;
        }
        for (const char* name : {"InputTrayIndex", "InputTrayType", "InputTrayMaxCapacityInSheets",
                                 "InputTrayCurrentLevelInPercent", "InputTrayMediaSize", "InputTrayMediaDirection",
                                 "InputTrayMediaDimFeedDirChosen", "InputTrayMediaDimXFeedDirChosen"}) {
            ok = print_integer(option, name, i) && ok;
        }
    }
    return ok ? 0 : 1;
}
