// Opening a device, options and status tables against the simulated printer,
// which answers on 127.0.0.2:161 inside a network namespace of this test.
// The community selects the agent's data set ("printer-sub", "other-model",
// "printer-empty"; "public"/"private" serve the supported printer).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device/zil_device_status.h"
#include "device/usm_plugin.h"
#include "support/printer_namespace.h"
#include "zil_options.h"

namespace {

// Drives option and status objects over the network against a simulated printer, then checks
// refusals that need no printer at all. The fixture creates one USM plugin for each test and lends
// its raw pointer to the objects that the test opens. Options are read in one pass by
// refresh_options() and then looked up by name. Status objects work table by table: a count call
// fetches the rows, and the matching get call hands them out by position. Three kinds of failure
// are kept apart: refused arguments (-2), a bad row index (-11) and a printer that does not answer
// (below -200).
constexpr char kPrinter[] = "127.0.0.2";
constexpr std::uint32_t kTimeoutMs = 1000;
constexpr std::uint32_t kRetries = 1;

// The class passes itself to its base as a template argument, so the base can use the static
// namespace_suffix() without an object.
class DeviceAgentTest : public zil_test::PrinterNamespaceTest<DeviceAgentTest> {
public:
    static const char* namespace_suffix() { return "device"; }

protected:
    // Every test gets its own plugin. Option and status objects are locals of the test body and
    // are gone before teardown, so the pointer they were given stays valid for their whole life.
    void SetUpInside() override {
        usm_ = zil_create_plugin_usm();
        ASSERT_NE(usm_, nullptr);
        usm_->set(0, nullptr);
    }
    // usm_ is still null when the assertion in SetUpInside() failed, hence the check.
    void TearDownInside() override {
        if (usm_ != nullptr) usm_->release();
    }

    // A status object opened on the printer with a read community (or none).
    std::unique_ptr<CZilDeviceStatus> open_status(const char* community = nullptr) {
        // The factory returns a raw pointer that the caller owns; the unique_ptr takes it over at
        // once.
        std::unique_ptr<CZilDeviceStatus> s(zil_create_device_status());
        // The community is set before init(). With null the object keeps its default, which is no
        // read community at all.
        if (community != nullptr) s->set_read_community(community);
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void. After a failure the caller still gets the object.
        EXPECT_EQ(s->init(ILucNetworkAddress::PROTOCOL_UDP, kPrinter, usm_, kTimeoutMs, kRetries, 0), 0);
        return s;
    }

    // Owned by the fixture and released once in TearDownInside(); tests only lend it out and must
    // not release it.
    IZilPluginUSM* usm_ = nullptr;
};

// The family is matched by whole OID components. "...38.4.10" begins with the characters of
// "...38.4.1" but its last number is 10, not 1, so that model is refused with -2.
TEST_F(DeviceAgentTest, InitAcceptsOnlyTheSupportedFamily) {
    struct {
        const char* community;
        std::int32_t status;
        const char* oid;
    } cases[] = {
        {nullptr, 0, "1.3.6.1.4.1.297.1.11.93.1.38.4.1"},
        {"printer-sub", 0, "1.3.6.1.4.1.297.1.11.93.1.38.4.1.1"},
        {"other-model", -2, "1.3.6.1.4.1.297.1.11.93.1.38.4.10"},
    };
    for (const auto& c : cases) {
        // A new object for each case, so the OID read from one agent cannot answer for the next.
        CZilMirrenHighOption option;
        if (c.community != nullptr) option.SetCommunityStr(c.community);
        EXPECT_EQ(option.Init(ILucNetworkAddress::PROTOCOL_UDP, kPrinter, usm_, kTimeoutMs, kRetries, 0), c.status)
            << (c.community ? c.community : "public");
        // The sysObjectID read answers is_supported_OID, also for another model.
        EXPECT_TRUE(option.is_supported_OID(c.oid));
        // The argument is taken as a prefix of the printer's own OID, so a shorter one matches.
        EXPECT_TRUE(option.is_supported_OID("1.3.6.1.4.1.297.1.11"));
        // One component more than the printer's OID has can no longer be a prefix of it.
        EXPECT_FALSE(option.is_supported_OID((std::string(c.oid) + ".7").c_str()));
    }
}

TEST_F(DeviceAgentTest, InitRefusesAnAddressOfAnotherTransport) {
    CZilMirrenHighOption option;
    // A dotted IPv4 address does not fit the UDP6 transport, and this Init refuses it. The status
    // object's init() accepts the same kind of pair, as the last test shows.
    EXPECT_EQ(option.Init(ILucNetworkAddress::PROTOCOL_UDP6, kPrinter, usm_, kTimeoutMs, kRetries, 0), -2);
    EXPECT_EQ(option.Init(3, kPrinter, usm_, kTimeoutMs, kRetries, 0), -2);
}

TEST_F(DeviceAgentTest, InitReportsADeviceThatDoesNotAnswer) {
    CZilMirrenHighOption option;
    // Nothing answers at this address. The short timeout without retries keeps the wait small, and
    // a result below -200 tells silence from the refusal code -2.
    EXPECT_LT(option.Init(ILucNetworkAddress::PROTOCOL_UDP, "127.0.0.9", usm_, 200, 0, 0), -200);
}

TEST_F(DeviceAgentTest, RefreshOptionsReadsTheWholeBlock) {
    CZilMirrenHighOption option;
    ASSERT_EQ(option.Init(ILucNetworkAddress::PROTOCOL_UDP, kPrinter, usm_, kTimeoutMs, kRetries, 0), 0);
    // Init only has to succeed first; this call fills the block that all the lookups below read
    // from.
    ASSERT_EQ(option.refresh_options(), 0);

    struct {
        const char* name;
        int index;
        // Kilobytes are cut to megabytes, not rounded: 1048575 / 1024 is just under 1024 and gives
        // 1023. Tray 1 measures 215900 by 279400, which becomes size 1 with direction 2. A level
        // of -1 means that no percentage could be worked out.
        std::int32_t value;
    } ints[] = {
        {"MemorySizeInKByte", 0, 1048575},
        {"MemorySizeInMByte", 0, 1023},
        {"NumberOfInputTray", 0, 3},
        {"InputTrayIndex", 2, 3},
        {"InputTrayType", 2, 5},
        {"InputTrayMediaSize", 0, 25},              // A4 fed along the long edge
        {"InputTrayMediaDirection", 0, 3},
        {"InputTrayMediaSize", 1, 1},               // letter fed along the short edge
        {"InputTrayMediaDirection", 1, 2},
        {"InputTrayMediaSize", 2, 10000},           // unit 3: not mapped
        {"InputTrayMediaDirection", 2, 1},
        {"InputTrayMaxCapacityInSheets", 0, 250},
        {"InputTrayCurrentLevelInPercent", 0, 50},
        {"InputTrayCurrentLevelInPercent", 1, 0},
        {"InputTrayCurrentLevelInPercent", 2, -1},
        {"InputTrayMediaDimFeedDirChosen", 1, 215900},
        {"InputTrayMediaDimXFeedDirChosen", 1, 279400},
        {"PrinterRomVersionMajor", 0, 1},
        {"PrinterRomVersionMinor", 0, 2},
        {"PrinterRomVersionRevision", 0, 3},
        {"PaperSizeGroupSetting", 0, 2},
        {"PaperSize8KSetting", 0, 1},
        {"PrintLimitedColorSetting", 0, 0},
        {"MinPasswordLength", 0, 4},
        {"UserPromptSetting", 0, 1},
    };
    for (const auto& c : ints) {
        // A value that no row expects, so an output left unwritten shows up as a mismatch.
        std::int32_t v = -12345;
        EXPECT_EQ(option.get_option(c.name, &v, c.index), 0) << c.name;
        EXPECT_EQ(v, c.value) << c.name << "[" << c.index << "]";
    }
    std::int32_t v = 0;
    // The printer has three trays, so index 3 is the first one out of range.
    EXPECT_EQ(option.get_option("InputTrayType", &v, 3), -11);

    struct {
        const char* name;
        int index;
        const char* value;
    } texts[] = {
        {"SysName", 0, "zil-printer"},
        {"PrinterRomVersion", 0, "Printer Controller v1.2.3 - Processor"},
        {"NetWareSAPUnitName", 0, "ZILPRN01"},
        {"InputTrayName", 2, "Bypass Tray"},
        {"InputTrayDescription", 0, "Tray 1 (A4)"},
        {"InputTrayMediaType", 2, "transparency"},
    };
    for (const auto& c : texts) {
        const char* text = nullptr;
        ASSERT_EQ(option.get_option(c.name, &text, c.index), 0) << c.name;
        EXPECT_STREQ(text, c.value) << c.name;
    }

    const char* flags[] = {"Scanner", "Copier", "HardDisk", "DuplexModule", "InTrayMSI", "InTrayEx1", "InTrayEx3"};
    for (const char* name : flags) {
        // Starts as the opposite of what is expected; a lookup that returned 0 without writing
        // would fail.
        bool b = false;
        EXPECT_EQ(option.get_option(name, &b, 0), 0) << name;
        EXPECT_TRUE(b) << name;
    }
}

// Each count call must come before its get calls, since it loads the rows they serve. Row numbers
// start at 0 and follow the order of the table, whatever index the printer gives a row.
TEST_F(DeviceAgentTest, StatusTablesOfThePrinter) {
    auto s = open_status();
    EXPECT_EQ(s->port(), 161);

    std::int32_t n = -1;
    ASSERT_EQ(s->count_storage(&n), 0);
    ASSERT_EQ(n, 4);
    ZilStorageInfo storage;
    const std::int32_t storage_types[] = {2, 4, 0, 1};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(s->get_storage(i, &storage), 0);
        EXPECT_EQ(storage.type, storage_types[i]);
    }
    // The loop reuses one record, so it now holds row 3, the last one.
    EXPECT_EQ(storage.allocation_units, 1);
    EXPECT_STREQ(storage.description, "Flash");  // cut at the zero byte
    // With four rows the valid range is 0 to 3; both sides of it are refused with the same code.
    EXPECT_EQ(s->get_storage(4, &storage), -11);
    EXPECT_EQ(s->get_storage(-1, &storage), -11);

    ASSERT_EQ(s->count_devices(&n), 0);
    ASSERT_EQ(n, 9);
    ZilDeviceInfo device;
    ASSERT_EQ(s->get_device(6, &device), 0);  // index 108
    EXPECT_EQ(device.type, 108);
    EXPECT_EQ(device.status, 5);
    EXPECT_STREQ(device.description, "Fax");
    ASSERT_EQ(s->get_device(8, &device), 0);  // index 111, hrDeviceOther 7: not in the table
    EXPECT_EQ(device.type, 0);

    ASSERT_EQ(s->count_input_trays(&n), 0);
    ASSERT_EQ(n, 3);
    ZilInputTrayInfo tray;
    ASSERT_EQ(s->get_input_tray(1, &tray), 0);
    EXPECT_EQ(tray.media_dim_feed_declared, 215900);
    // This is the level as reported. The option InputTrayCurrentLevelInPercent for the same tray
    // gives 0, because the share is cut to a whole number.
    EXPECT_EQ(tray.current_level, 1);
    EXPECT_STREQ(tray.media_name, "Letter");
    EXPECT_STREQ(tray.name, "Tray 2");
    EXPECT_STREQ(tray.media_color, "white");

    ASSERT_EQ(s->count_output_trays(&n), 0);
    ASSERT_EQ(n, 2);
    ZilOutputTrayInfo out;
    ASSERT_EQ(s->get_output_tray(1, &out), 0);
    EXPECT_EQ(out.type, 4);
    EXPECT_EQ(out.status, 4);
    EXPECT_STREQ(out.description, "Face-up side tray");

    ASSERT_EQ(s->count_toners(&n), 0);
    ASSERT_EQ(n, 2);  // supply types 3, 4, 3, 9
    ZilTonerInfo toner;
    // Only supplies of type 3 are counted, so position 1 is the second of those, which is the
    // third supply the printer lists.
    ASSERT_EQ(s->get_toner(1, &toner), 0);
    EXPECT_STREQ(toner.description, "Cyan Toner Cartridge");
    EXPECT_EQ(toner.level, 80);

    ASSERT_EQ(s->count_alerts(&n), 0);
    ASSERT_EQ(n, 3);
    ZilAlertInfo alert;
    ASSERT_EQ(s->get_alert(2, &alert), 0);
    EXPECT_EQ(alert.severity, 1);
    EXPECT_EQ(alert.group_index, -1);
    EXPECT_EQ(alert.location, 13100);
    EXPECT_STREQ(alert.description, "Paper jam in the fuser area");

    ZilPrinterInfo printer;
    ASSERT_EQ(s->get_printer_info(&printer), 0);
    EXPECT_EQ(printer.printer_status, 3);
    const std::uint8_t error_state[4] = {0x00, 0x80, 0x00, 0x00};
    // Compared as raw bytes because the field holds zeros; a string comparison would stop at the
    // first one.
    EXPECT_EQ(std::memcmp(printer.error_state, error_state, 4), 0);
}

TEST_F(DeviceAgentTest, JobsCharsetsAndCancelling) {
    auto s = open_status();
    std::int32_t charset = 0;
    // An argument out of range is refused with -2, whereas 0 is accepted.
    EXPECT_EQ(s->get_charset(2, &charset), -2);
    ASSERT_EQ(s->get_charset(0, &charset), 0);
    EXPECT_EQ(charset, 106);

    std::int32_t n = -1;
    // The list selector takes 0, 1 and 2.
    EXPECT_EQ(s->count_jobs(3, &n), -2);
    ASSERT_EQ(s->count_jobs(0, &n), 0);  // reads the job character set first
    EXPECT_EQ(s->job_charset(), 106);
    ASSERT_EQ(n, 4);
    ZilJobInfo job;
    ASSERT_EQ(s->get_job(0, &job), 0);
    EXPECT_EQ(job.type, 1);
    EXPECT_EQ(job.int_6_9, 3);
    EXPECT_EQ(job.uint_16_5, 12u);
    EXPECT_STREQ(job.text_6_5, "alice");
    EXPECT_STREQ(job.text_6_6, "WS-ALICE");
    EXPECT_STREQ(job.text_10_7, "Print");
    EXPECT_STREQ(job.job_id, "FILE1234");
    EXPECT_STREQ(job.text_6_3, "report.pdf");
    EXPECT_EQ(job.time_10_10.year, 2008);
    EXPECT_EQ(job.time_10_10.month, 6);
    EXPECT_EQ(job.time_10_10.day, 18);
    EXPECT_EQ(job.time_10_10.minutes, 30);
    EXPECT_EQ(job.time_10_10.seconds, 5);
    ASSERT_EQ(s->get_job(1, &job), 0);
    // Above 2147483647, the largest signed 32-bit value, so the field must stay unsigned on the
    // whole way from the reply to the record.
    EXPECT_EQ(job.uint_16_5, 4000000000u);
    ASSERT_EQ(s->get_job(3, &job), 0);
    EXPECT_EQ(job.type, 0);  // type 13 is not a known job type
    EXPECT_STREQ(job.job_id, "JOB17");

    ASSERT_EQ(s->count_jobs(1, &n), 0);
    EXPECT_EQ(n, 3);
    ASSERT_EQ(s->count_jobs(2, &n), 0);
    EXPECT_EQ(n, 1);
    // get_job() serves the list counted last: position 0 gave 3 in this field for list 0 and gives
    // 17 for list 2.
    ASSERT_EQ(s->get_job(0, &job), 0);
    EXPECT_EQ(job.int_6_9, 17);

    // The cancel objects exist for the listed jobs only, in the write community's data.
    EXPECT_EQ(s->cancel_job("FILE1234"), 0);
    // The printer did answer here and turned the request down, so the code is -7 and not one below
    // -200.
    EXPECT_EQ(s->cancel_job("NOSUCHJOB"), -7);
}

TEST_F(DeviceAgentTest, CommunitiesSelectTheData) {
    // An empty printer: no rows, no failure, zero record.
    auto s = open_status("printer-empty");
    ZilPrinterInfo printer;
    // Filled with a nonzero pattern, so the zeros checked below must have been written by the
    // call.
    std::memset(&printer, 0x77, sizeof printer);
    ASSERT_EQ(s->get_printer_info(&printer), 0);
    EXPECT_EQ(printer.printer_status, 0);
    EXPECT_EQ(printer.error_state[0], 0);
    std::int32_t n = -1;
    ASSERT_EQ(s->count_toners(&n), 0);
    EXPECT_EQ(n, 0);
    ZilTonerInfo toner;
    // With no rows even index 0 is out of range.
    EXPECT_EQ(s->get_toner(0, &toner), -11);

    // A write community the agent does not know: the SET times out.
    s->set_write_community("nobody-here");
    // Reading keeps its own community, so only cancelling is affected by the change.
    EXPECT_LT(s->cancel_job("FILE1234"), -200);
}

TEST_F(DeviceAgentTest, FailedQueryLeavesTheCountUnwritten) {
    std::unique_ptr<CZilDeviceStatus> s(zil_create_device_status());
    // init() succeeds although nobody answers at this address: it does not contact the printer.
    // The failure first appears in the count call.
    ASSERT_EQ(s->init(ILucNetworkAddress::PROTOCOL_UDP, "127.0.0.9", usm_, 200, 0, 0), 0);
    std::int32_t n = 42;
    EXPECT_LT(s->count_alerts(&n), -200);
    // A caller must look at the status before using the count, because after a failure it still
    // holds its old value.
    EXPECT_EQ(n, 42);
}

// Needs neither the fixture nor a printer, as init() only checks and stores its arguments. The
// test therefore creates and releases a plugin of its own.
TEST(DeviceStatusInit, PortsAndRefusals) {
    IZilPluginUSM* usm = zil_create_plugin_usm();
    ASSERT_NE(usm, nullptr);
    struct {
        ILucNetworkAddress::EProtocol protocol;
        std::int32_t status;
        std::uint16_t port;
    } cases[] = {{ILucNetworkAddress::PROTOCOL_UDP, 0, 161},
                 {ILucNetworkAddress::PROTOCOL_UDP6, 0, 161},
                 {ILucNetworkAddress::PROTOCOL_IPX, 0, 36879},
                 {static_cast<ILucNetworkAddress::EProtocol>(3), -2, 0}};
    for (const auto& c : cases) {
        std::unique_ptr<CZilDeviceStatus> s(zil_create_device_status());
        EXPECT_EQ(s->init(c.protocol, "10.0.0.1", usm, 100, 0, 0), c.status);
        // A refused protocol leaves the port at 0.
        EXPECT_EQ(s->port(), c.port);
        // The defaults hold after a refused init() too: writing uses "private", and no read
        // community is set.
        EXPECT_STREQ(s->write_community(), "private");
        EXPECT_EQ(s->read_community(), nullptr);
    }
    std::unique_ptr<CZilDeviceStatus> s(zil_create_device_status());
    // An address text of 64 characters is too long and is refused like a wrong protocol.
    EXPECT_EQ(s->init(ILucNetworkAddress::PROTOCOL_UDP, std::string(64, '1').c_str(), usm, 100, 0, 0), -2);
    usm->release();
}

}  // namespace
