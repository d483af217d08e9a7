// Option classes without a device: connection checks, the name tables, index
// ranges, the version parser and copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "device/usm_plugin.h"
#include "zil_options.h"

namespace {

// Opens the protected data block to the tests.
class TestOption : public CZilMirrenHighOption {
public:
    using CZilDevCommOption::m_data;
    using CZilDevCommOption::m_port;
    using CZilDevCommOption::parse_version_value;

    // Appends a tray the way a refresh would leave it: the stored index counts from 1 while the
    // array position counts from 0. The caller must not add more than kMaxInputTrays, and the name
    // must fit the entry's field.
    void add_tray(std::int32_t type, const char* name) {
        SInputTrayEntry& e = m_data.input_trays[m_data.input_tray_count];
        e.index = m_data.input_tray_count + 1;
        e.type = type;
        e.media_size = 25;
        std::strcpy(e.name, name);
        ++m_data.input_tray_count;
    }
    // Only the index is set, as the boolean options are worked out from the device indexes alone.
    void add_device(std::int32_t index) { m_data.devices[m_data.device_count++].index = index; }
};

// Releases the plugin at the end of the scope. Declare it before the options that use it, so that
// it is destroyed after them.
struct UsmPlugin {
    IZilPluginUSM* p = zil_create_plugin_usm();
    ~UsmPlugin() { p->release(); }
};

TEST(OptionInit, PortFromProtocolAndRefusals) {
    UsmPlugin usm;
    ASSERT_NE(usm.p, nullptr);
    struct {
        std::int32_t protocol;
        const char* address;
        std::int32_t status;
        std::uint16_t port;
    } cases[] = {
        {1, "10.0.0.1", 0, 161},
        {4, "fe80::1", 0, 161},
        {2, "0000000a:001122334455", 0, 36879},
        {3, "10.0.0.1", -2, 0},
        {0, "10.0.0.1", -2, 0},
    };
    for (const auto& c : cases) {
        // A new object has port 0, which shows that a refused protocol leaves the port unset.
        TestOption o;
        // The base Init only stores; it sends nothing.
        EXPECT_EQ(o.CZilDevCommOption::Init(c.protocol, c.address, usm.p, 500, 1, 0), c.status) << c.protocol;
        EXPECT_EQ(o.m_port, c.port);
    }
    TestOption o;
    // Too long an address and a null one get the same code as an unknown protocol.
    EXPECT_EQ(o.CZilDevCommOption::Init(1, std::string(64, '1').c_str(), usm.p, 500, 1, 0), -2);
    EXPECT_EQ(o.CZilDevCommOption::Init(1, nullptr, usm.p, 500, 1, 0), -2);
}

TEST(OptionNames, NullUnknownAndUnsigned) {
    TestOption o;
    CZilDevCommOption& base = o;
    const char* text = nullptr;
    std::int32_t number = 0;
    std::uint32_t unsigned_number = 0;
    bool flag = false;
    // A null name is a bad argument (-2), which is kept apart from a name that is not found (-5).
    EXPECT_EQ(o.get_option(nullptr, &text, 0), -2);
    EXPECT_EQ(base.get_option(nullptr, &number, 0), -2);
    // The cast selects the overload for text; a bare nullptr would fit several of them.
    EXPECT_EQ(base.get_option("SysName", static_cast<const char**>(nullptr), 0), -2);
    EXPECT_EQ(o.get_option(nullptr, &flag, 0), -2);
    // Each value type has its own set of names. This one exists for signed integers only, so
    // asking with an unsigned output does not find it.
    EXPECT_EQ(o.get_option("MemorySizeInKByte", &unsigned_number, 0), -5);
    EXPECT_EQ(o.get_option(nullptr, &unsigned_number, 0), -2);
    EXPECT_EQ(o.get_option("memorysizeinkbyte", &number, 0), -5);  // case-sensitive
    EXPECT_EQ(o.get_option("SysName", &number, 0), -5);             // a text option, not an integer
    // Copier is a boolean option, so the text lookup does not know it.
    EXPECT_EQ(o.get_option("Copier", &text, 0), -5);
}

TEST(OptionNames, ScalarValues) {
    TestOption o;
    // 1535 / 1024 is about 1.5 and is cut, so the megabyte option gives 1.
    o.m_data.memory_size_kb = 1535;
    o.m_data.rom_version_minor = 7;
    o.m_data.min_password_length = 8;
    std::strcpy(o.m_data.sys_name, "lab printer");
    struct {
        const char* name;
        std::int32_t value;
    } ints[] = {{"MemorySizeInKByte", 1535}, {"MemorySizeInMByte", 1}, {"PrinterRomVersionMinor", 7},
                {"MinPasswordLength", 8},    {"NumberOfInputTray", 0}, {"UserPromptSetting", 0}};
    for (const auto& c : ints) {
        std::int32_t v = -99;
        EXPECT_EQ(o.get_option(c.name, &v, 0), 0) << c.name;
        EXPECT_EQ(v, c.value) << c.name;
    }
    const char* text = nullptr;
    ASSERT_EQ(o.get_option("SysName", &text, 0), 0);
    // Compares the addresses, not the characters. The caller gets no copy, so the pointer must not
    // be used after the option object is gone.
    EXPECT_EQ(text, o.m_data.sys_name);  // points into the object
    // A field that was never filled reads as an empty string, and index 5 does no harm because
    // this option has a single value.
    ASSERT_EQ(o.get_option("NetWareSAPUnitName", &text, 5), 0);
    EXPECT_STREQ(text, "");
}

TEST(OptionNames, IndexedTrayOptions) {
    TestOption o;
    // Fills the array to its limit of 20 trays, so that the highest valid index is tested too.
    // Only position 3 gets type 5.
    for (int i = 0; i < CZilDevCommOption::kMaxInputTrays; ++i) o.add_tray(i == 3 ? 5 : 4, "Tray");
    std::int32_t v = 0;
    struct {
        int index;
        std::int32_t status;
    } ranges[] = {{0, 0}, {19, 0}, {20, -11}, {-1, -11}, {1000, -11}};
    // Integer and text lookups must agree on the range: 19 is the last tray, and 20, 1000 and -1
    // are refused.
    for (const auto& r : ranges) {
        EXPECT_EQ(o.get_option("InputTrayIndex", &v, r.index), r.status) << r.index;
        const char* text = nullptr;
        EXPECT_EQ(o.get_option("InputTrayName", &text, r.index), r.status) << r.index;
    }
    ASSERT_EQ(o.get_option("InputTrayType", &v, 3), 0);
    EXPECT_EQ(v, 5);
    ASSERT_EQ(o.get_option("InputTrayIndex", &v, 19), 0);
    // Position 19 holds the tray that the printer would number 20.
    EXPECT_EQ(v, 20);
    ASSERT_EQ(o.get_option("InputTrayMediaSize", &v, 0), 0);
    EXPECT_EQ(v, 25);
    // Scalars ignore the index.
    EXPECT_EQ(o.get_option("NumberOfInputTray", &v, 99), 0);
    EXPECT_EQ(v, 20);
}

TEST(OptionNames, BooleansFromDeviceIndexes) {
    TestOption o;
    // These two rows account for Copier and HardDisk, while DuplexModule comes from its own flag.
    // The other names find no matching device and must report false, not an error.
    o.add_device(103);
    o.add_device(11);
    o.m_data.duplex_module = true;
    struct {
        const char* name;
        bool value;
    } cases[] = {{"Scanner", false}, {"Copier", true},     {"HardDisk", true},   {"DuplexModule", true},
                 {"InTrayMSI", false}, {"InTrayEx1", false}, {"InTrayEx3", false}};
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so both true and false have to be written
        // by the call.
        bool v = !c.value;
        EXPECT_EQ(o.get_option(c.name, &v, 7), 0) << c.name;
        EXPECT_EQ(v, c.value) << c.name;
    }
}

TEST(OptionVersion, ParsesControllerText) {
    struct {
        const char* text;
        std::int32_t status;
        std::int32_t major, minor, revision;
    } cases[] = {
        {"Printer Controller v1.2.3 - Processor", 0, 1, 2, 3},
        {"Printer Controller v10.20.30 - whatever follows", 0, 10, 20, 30},
        {"Controller v1.2.3 - Processor", -1, 0, 0, 0},
        {"Printer Controller v1.2", -1, 0, 0, 0},
        {"", -1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // A fresh object starts with zeros in all three numbers.
        TestOption o;
        std::strcpy(o.m_data.rom_version, c.text);
        // Parsing stores all three parts or none: "v1.2" lacks the revision, so its 1 and 2 are
        // not kept either. The text before the version must match, whereas the words after the
        // dash may differ.
        EXPECT_EQ(o.parse_version_value(), c.status) << c.text;
        EXPECT_EQ(o.m_data.rom_version_major, c.major);
        EXPECT_EQ(o.m_data.rom_version_minor, c.minor);
        EXPECT_EQ(o.m_data.rom_version_revision, c.revision);
    }
}

TEST(OptionCopy, CopiesConnectionAndData) {
    UsmPlugin usm;
    TestOption a;
    ASSERT_EQ(a.CZilDevCommOption::Init(1, "10.1.2.3", usm.p, 700, 2, 0), 0);
    a.SetCommunityStr("secret");
    a.add_tray(4, "Copied tray");
    a.m_data.memory_size_kb = 2048;

    // Copies only the CZilMirrenHighOption part of the object. Nothing is lost, as TestOption adds
    // no data of its own.
    CZilMirrenHighOption copy(a);
    std::int32_t v = 0;
    ASSERT_EQ(copy.get_option("MemorySizeInMByte", &v, 0), 0);
    EXPECT_EQ(v, 2);
    const char* text = nullptr;
    ASSERT_EQ(copy.get_option("InputTrayName", &text, 0), 0);
    EXPECT_STREQ(text, "Copied tray");

    TestOption b;
    // The cast calls the assignment operator of CZilMirrenHighOption itself rather than the one
    // generated for TestOption.
    static_cast<CZilMirrenHighOption&>(b) = a;
    // The port was worked out by Init on the source, so the target has it without an Init of its
    // own.
    EXPECT_EQ(b.m_port, 161);
    ASSERT_EQ(b.get_option("NumberOfInputTray", &v, 0), 0);
    EXPECT_EQ(v, 1);
}

TEST(OptionHeap, DestroyDeletes) {
    // Held through a pointer to the base class, so destroy() has to delete the complete derived
    // object.
    CZilDevCommOption* o = new CZilMirrenHighOption();
    // Without an Init the device OID is empty, and a null prefix matches even that.
    EXPECT_TRUE(o->is_supported_OID(nullptr));
    EXPECT_TRUE(o->is_supported_OID(""));  // any prefix of an empty device OID: only ""
    EXPECT_FALSE(o->is_supported_OID("1"));
    // Ends the object's life; it must come from new, and the pointer may not be used or deleted
    // afterwards.
    o->destroy();
}

}  // namespace
