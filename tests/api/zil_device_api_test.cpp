// The device functions of the API end to end: opening, options, records,
// character sets and job cancelling against the simulated printer, which
// answers on 127.0.0.2:161 inside a network namespace of this test (the API
// always talks to port 161). The community selects the agent's data set.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "support/printer_api_test.h"
#include "support/socket_count.h"
#include "zil.h"

namespace {

constexpr char kPrinter[] = "127.0.0.2";
constexpr int32_t kTimeoutMs = 1000;
constexpr int32_t kRetries = 1;

class DeviceApiTest : public zil_test::PrinterApiTest<DeviceApiTest> {
public:
    static const char* namespace_suffix() { return "api"; }

protected:
    int32_t open(const char* address = kPrinter, int32_t protocol = ZIL_PROTOCOL_UDP) {
        return ZilInitDevice(handle_, address, protocol, kTimeoutMs, kRetries);
    }
};

// The handle keeps the socket of its opening: table reads, single GETs and
// the option refresh open no other. Another handle has a socket of its own.
TEST_F(DeviceApiTest, TheHandleReusesOneSocket) {
    ASSERT_EQ(open(), 0);
    zil_test::SocketCounter sockets;
    int32_t n = 0;
    ASSERT_EQ(ZilGetNumberOfTonerInfo(handle_, &n), 0);
    ASSERT_EQ(ZilGetNumberOfAlertInfo(handle_, &n), 0);
    ZilPrinterInfo info;
    ASSERT_EQ(ZilGetPrinterInfo(handle_, &info), 0);
    ASSERT_EQ(ZilRefreshOptions(handle_), 0);
    EXPECT_EQ(sockets.count(), 0);

    CZilHandle* other = nullptr;
    ASSERT_EQ(ZilInit(&other), 0);
    ASSERT_EQ(ZilInitDevice(other, kPrinter, ZIL_PROTOCOL_UDP, kTimeoutMs, kRetries), 0);
    ASSERT_EQ(ZilGetNumberOfTonerInfo(other, &n), 0);
    EXPECT_EQ(sockets.count(), 1);
    ZilUnInit(other);
}

TEST_F(DeviceApiTest, RecordsOfTheOpenedPrinter) {
    ASSERT_EQ(open(), 0);
    ZilStorageInfo storage;
    EXPECT_EQ(ZilGetStorageInfo(handle_, 0, &storage), ZIL_E_INDEX_RANGE);  // no count yet

    struct {
        int32_t (*count)(CZilHandle*, int32_t*);
        int32_t expected;
    } counts[] = {{ZilGetNumberOfStorageInfo, 4},    {ZilGetNumberOfDeviceInfo, 9}, {ZilGetNumberOfInputTrayInfo, 3},
                  {ZilGetNumberOfOutputTrayInfo, 2}, {ZilGetNumberOfTonerInfo, 2},  {ZilGetNumberOfAlertInfo, 3}};
    for (const auto& c : counts) {
        int32_t n = -1;
        EXPECT_EQ(c.count(handle_, &n), 0);
        EXPECT_EQ(n, c.expected);
    }
    ASSERT_EQ(ZilGetStorageInfo(handle_, 1, &storage), 0);
    EXPECT_EQ(storage.type, 4);
    EXPECT_STREQ(storage.description, "Hard disk");
    EXPECT_EQ(ZilGetStorageInfo(handle_, -1, &storage), ZIL_E_INDEX_RANGE);
    EXPECT_EQ(ZilGetStorageInfo(handle_, 4, &storage), ZIL_E_INDEX_RANGE);
    ZilTonerInfo toner;
    ASSERT_EQ(ZilGetTonerInfo(handle_, 0, &toner), 0);
    EXPECT_STREQ(toner.description, "Black Toner Cartridge");

    ZilPrinterInfo printer;
    ASSERT_EQ(ZilGetPrinterInfo(handle_, &printer), 0);
    EXPECT_EQ(printer.printer_status, 3);
    EXPECT_EQ(printer.error_state[1], 0x80);

    int32_t n = -1;
    ASSERT_EQ(ZilGetNumberOfJobInfo(handle_, ZIL_JOBS_17, &n), 0);
    EXPECT_EQ(n, 1);
    ZilJobInfo job;
    ASSERT_EQ(ZilGetJobInfo(handle_, 0, &job), 0);
    EXPECT_STREQ(job.job_id, "JOB17");
    EXPECT_EQ(ZilCancelJob(handle_, job.job_id), 0);
    EXPECT_EQ(ZilCancelJob(handle_, "UNKNOWN"), ZIL_E_NOT_AVAILABLE);

    int32_t charset = 0;
    ASSERT_EQ(ZilGetCharSet(handle_, ZIL_CHARSET_PRINTER, &charset), 0);
    EXPECT_EQ(charset, 106);
    EXPECT_EQ(ZilGetCharSet(handle_, 2, &charset), ZIL_E_INVALID_ARG);
}

TEST_F(DeviceApiTest, OptionsOfTheOpenedPrinter) {
    ASSERT_EQ(open(), 0);
    int32_t v = -1;
    ASSERT_EQ(ZilGetOptionValueInteger(handle_, "MemorySizeInKByte", 0, &v), 0);
    EXPECT_EQ(v, 0);  // zero until the first refresh
    ASSERT_EQ(ZilRefreshOptions(handle_), 0);
    ASSERT_EQ(ZilGetOptionValueInteger(handle_, "MemorySizeInMByte", 0, &v), 0);
    EXPECT_EQ(v, 1023);
    EXPECT_EQ(ZilGetOptionValueInteger(handle_, "InputTrayType", 3, &v), ZIL_E_INDEX_RANGE);
    int16_t flag = -1;
    ASSERT_EQ(ZilGetOptionValueBoolean(handle_, "Copier", 7, &flag), 0);
    EXPECT_EQ(flag, 1);
    uint32_t u = 0;
    EXPECT_EQ(ZilGetOptionValueUInteger(handle_, "MemorySizeInKByte", 0, &u), ZIL_E_NOT_SUPPORTED);
    char text[256] = {};
    ASSERT_EQ(ZilGetOptionValueString(handle_, "SysName", 0, text), 0);
    EXPECT_STREQ(text, "zil-printer");
    EXPECT_EQ(ZilIsSupportedOID(handle_, "1.3.6.1.4.1.297"), 1);
    EXPECT_EQ(ZilIsSupportedOID(handle_, "1.3.6.1.4.1.297.1.11.93.1.38.4.1.9"), 0);
}

TEST_F(DeviceApiTest, FailedOpeningsAndCommunities) {
    int32_t n = 0;
    EXPECT_EQ(ZilGetNumberOfTonerInfo(handle_, &n), ZIL_E_NO_DEVICE);
    EXPECT_EQ(open(kPrinter, ZIL_PROTOCOL_OTHER), ZIL_E_INVALID_ARG);
    EXPECT_EQ(open(kPrinter, 4), ZIL_E_INVALID_ARG);

    ASSERT_EQ(ZilCommandString(handle_, "CmdSetCommunityGetOption", "other-model"), 0);
    EXPECT_EQ(open(), ZIL_E_INVALID_ARG);
    EXPECT_EQ(ZilGetNumberOfTonerInfo(handle_, &n), ZIL_E_NO_DEVICE);
    EXPECT_EQ(ZilIsSupportedOID(handle_, "1.3.6.1.4.1.297.1.11.93.1.38.4.10"), 1);  // the option object answers

    ASSERT_EQ(ZilCommandString(handle_, "CmdSetCommunityGetOption", ""), 0);
    ASSERT_EQ(open(), 0);  // back to "public"
    ASSERT_EQ(ZilGetNumberOfTonerInfo(handle_, &n), 0);
    EXPECT_EQ(n, 2);

    ASSERT_EQ(ZilCommandString(handle_, "CmdSetCommunityGetOption", "printer-empty"), 0);
    ASSERT_EQ(open(), 0);  // same model, no tables
    ZilTonerInfo toner;
    EXPECT_EQ(ZilGetTonerInfo(handle_, 0, &toner), ZIL_E_INDEX_RANGE);  // the first device's lists are gone
    ASSERT_EQ(ZilGetNumberOfTonerInfo(handle_, &n), 0);
    EXPECT_EQ(n, 0);

    // Nobody answers: no reply within the time-out and its retry.
    EXPECT_EQ(ZilInitDevice(handle_, "127.0.0.9", ZIL_PROTOCOL_UDP, 200, 1), ZIL_E_TIMEOUT);
}

}  // namespace
