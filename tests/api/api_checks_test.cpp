// Argument checks of every exported function on a fresh handle: the checks run
// in their documented order before anything is touched, device functions answer
// -8 without a device, and no output is written by a failing call.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "api/zil_handle.h"
#include "device/usm_plugin.h"
#include "zil.h"

namespace {

// Calls the exported functions with bad arguments or without an open device, and checks the
// returned code and that neither the outputs nor the handle changed. Each row of kCases pairs a
// call with its expected code. The test runs the rows on one shared handle but gives each a new
// Outputs, which it then compares with its starting pattern. A row must therefore never open a
// device or store a setting, since that would spoil the rows after it. A second test passes null
// handles to functions that return nothing.
struct Outputs {
    // A start value other than 0 matters: a function that clears its output before checking its
    // arguments would go unnoticed if the field already held 0.
    int32_t count = 77;
    int16_t flag = 77;
    int32_t integer = 77;
    uint32_t unsigned_value = 77;
    // Some rows pass this one array for several text outputs of the same call. That works because
    // no call in the table may write to it, so overlapping results cannot arise.
    char text[256];
    // The records from here on have no initialisers and hold arbitrary bytes until the constructor
    // fills them.
    ZilPrinterInfo printer;
    ZilStorageInfo storage;
    ZilDeviceInfo device;
    ZilInputTrayInfo input;
    ZilOutputTrayInfo output;
    ZilTonerInfo toner;
    ZilAlertInfo alert;
    ZilJobInfo job;
    // An input of the Ex calls, not an output, which is why untouched leaves it out of the
    // comparison.
    ZilUsmParameters usm;

    Outputs() {
        // Every byte gets the pattern, padding included, so the later memcmp over whole objects
        // compares defined bytes. Even a function that only ends the string early, by writing 0 to
        // text[0], is noticed because that byte no longer holds 0x5a.
        std::memset(text, 0x5a, sizeof(text));
        std::memset(&printer, 0x5a, sizeof(printer));
        std::memset(&storage, 0x5a, sizeof(storage));
        std::memset(&device, 0x5a, sizeof(device));
        std::memset(&input, 0x5a, sizeof(input));
        std::memset(&output, 0x5a, sizeof(output));
        std::memset(&toner, 0x5a, sizeof(toner));
        std::memset(&alert, 0x5a, sizeof(alert));
        std::memset(&job, 0x5a, sizeof(job));
        // Zeroed instead of patterned, so a call that reads the record before refusing sees the
        // same defined content in each row.
        std::memset(&usm, 0, sizeof(usm));
    }

    // Tells whether the outputs still hold what the constructor gave them. It answers for the
    // object as a whole; which row caused a change is seen from the label the test prints.
    bool untouched() const {
        // A second object from the same constructor serves as the reference, so the text and
        // record patterns are written down in one place. A new output field needs both a fill
        // there and a line in the comparison below, or changes to it go unseen.
        Outputs fresh;
        // The numbers are compared with the literal 77, so their initialisers and this line have
        // to change together.
        return count == 77 && flag == 77 && integer == 77 && unsigned_value == 77 &&
               std::memcmp(text, fresh.text, sizeof(text)) == 0 &&
               std::memcmp(&printer, &fresh.printer, sizeof(printer)) == 0 &&
               std::memcmp(&storage, &fresh.storage, sizeof(storage)) == 0 &&
               std::memcmp(&device, &fresh.device, sizeof(device)) == 0 &&
               std::memcmp(&input, &fresh.input, sizeof(input)) == 0 &&
               std::memcmp(&output, &fresh.output, sizeof(output)) == 0 &&
               std::memcmp(&toner, &fresh.toner, sizeof(toner)) == 0 &&
               std::memcmp(&alert, &fresh.alert, sizeof(alert)) == 0 &&
               std::memcmp(&job, &fresh.job, sizeof(job)) == 0;
    }
};

// One row of the table: a label, a call and the code it must return.
struct CheckCase {
    // Printed with every failed expectation of the row. The rows share the same source lines in
    // the loop, so this text is what identifies the failing one.
    const char* what;
    // Receives the shared handle and the row's own outputs. Rows that test a null handle ignore
    // the first argument and pass nullptr themselves. Where a row wraps a result in int32_t{...},
    // the braces accept a narrower integer but would not compile if the value had to be narrowed.
    std::function<int32_t(CZilHandle*, Outputs&)> call;
    // The table uses four values: -2 for a refused argument, -5 for discovery with protocol 3, -8
    // when no device is open, and 0 where a call has no result to give.
    int32_t expected;
};

using H = CZilHandle*;
using O = Outputs&;

// Several rows are wrong in two ways at once and so pin the order of the checks. No device is open
// in any of them, yet job filter 3 expects -2 and filter 2 expects -8, which shows that the
// selector is judged before the device. Storage index -1 expects -8, so an index is not refused
// ahead of the missing device. When adding a function, give it one row for each pointer and one
// valid call without a device.
const CheckCase kCases[] = {
    // Discovery: handle and count first, then the protocol.
    {"find null handle", [](H, O o) { return ZilFindDeviceSNMP(nullptr, nullptr, 1, 10, 0, &o.count); }, -2},
    {"find null count", [](H h, O) { return ZilFindDeviceSNMP(h, nullptr, 1, 10, 0, nullptr); }, -2},
    {"find protocol 0", [](H h, O o) { return ZilFindDeviceSNMP(h, nullptr, 0, 10, 0, &o.count); }, -2},
    {"find protocol 4", [](H h, O o) { return ZilFindDeviceSNMP(h, "127.0.0.1", 4, 10, 0, &o.count); }, -2},
    {"find protocol 6", [](H h, O o) { return ZilFindDeviceSNMP(h, nullptr, 6, 10, 0, &o.count); }, -2},
    {"find protocol 3", [](H h, O o) { return ZilFindDeviceSNMP(h, nullptr, 3, 10, 0, &o.count); }, -5},
    {"findex null handle", [](H, O o) { return ZilFindDeviceSNMPEx(nullptr, nullptr, 1, 2, &o.usm, 10, 0, &o.count); }, -2},
    {"findex null count", [](H h, O o) { return ZilFindDeviceSNMPEx(h, nullptr, 1, 2, &o.usm, 10, 0, nullptr); }, -2},
    {"findex null usm", [](H h, O o) { return ZilFindDeviceSNMPEx(h, nullptr, 1, 2, nullptr, 10, 0, &o.count); }, -2},
    {"findex protocol 4", [](H h, O o) { return ZilFindDeviceSNMPEx(h, nullptr, 4, 2, &o.usm, 10, 0, &o.count); }, -2},
    {"findex protocol 3", [](H h, O o) { return ZilFindDeviceSNMPEx(h, nullptr, 3, 2, &o.usm, 10, 0, &o.count); }, -5},
    {"filter null handle", [](H, O) { return ZilFindAddFilter(nullptr, "1.3"); }, -2},
    {"filter null prefix", [](H h, O) { return ZilFindAddFilter(h, nullptr); }, -2},
    {"next null handle", [](H, O o) { return int32_t{ZilGetDeviceNext(nullptr, o.text, o.text, o.text, o.text)}; }, 0},
    {"next null output", [](H h, O o) { return int32_t{ZilGetDeviceNext(h, o.text, nullptr, o.text, o.text)}; }, 0},
    {"next without result", [](H h, O o) { return int32_t{ZilGetDeviceNext(h, o.text, o.text, o.text, o.text)}; }, 0},

    // Opening: handle and address (and record) first, then the protocol.
    {"open null handle", [](H, O) { return ZilInitDevice(nullptr, "127.0.0.1", 1, 10, 0); }, -2},
    {"open null address", [](H h, O) { return ZilInitDevice(h, nullptr, 1, 10, 0); }, -2},
    {"open protocol 0", [](H h, O) { return ZilInitDevice(h, "127.0.0.1", 0, 10, 0); }, -2},
    {"open protocol 4", [](H h, O) { return ZilInitDevice(h, "127.0.0.1", 4, 10, 0); }, -2},
    {"openex null handle", [](H, O o) { return ZilInitDeviceEx(nullptr, "127.0.0.1", 1, 2, &o.usm, 10, 0); }, -2},
    {"openex null address", [](H h, O o) { return ZilInitDeviceEx(h, nullptr, 1, 2, &o.usm, 10, 0); }, -2},
    {"openex null usm", [](H h, O) { return ZilInitDeviceEx(h, "127.0.0.1", 1, 2, nullptr, 10, 0); }, -2},
    {"openex protocol -1", [](H h, O o) { return ZilInitDeviceEx(h, "127.0.0.1", -1, 2, &o.usm, 10, 0); }, -2},

    // Options: pointers, then the option object.
    {"supported null handle", [](H, O) { return int32_t{ZilIsSupportedOID(nullptr, "1.3")}; }, -2},
    {"supported no option", [](H h, O) { return int32_t{ZilIsSupportedOID(h, "1.3")}; }, 0},
    {"supported no option, null oid", [](H h, O) { return int32_t{ZilIsSupportedOID(h, nullptr)}; }, 0},
    {"refresh null", [](H, O) { return ZilRefreshOptions(nullptr); }, -2},
    {"refresh no device", [](H h, O) { return ZilRefreshOptions(h); }, -8},
    {"bool null handle", [](H, O o) { return ZilGetOptionValueBoolean(nullptr, "Copier", 0, &o.flag); }, -2},
    {"bool null name", [](H h, O o) { return ZilGetOptionValueBoolean(h, nullptr, 0, &o.flag); }, -2},
    {"bool null value", [](H h, O) { return ZilGetOptionValueBoolean(h, "Copier", 0, nullptr); }, -2},
    {"bool no device", [](H h, O o) { return ZilGetOptionValueBoolean(h, "Copier", 7, &o.flag); }, -8},
    {"int null name", [](H h, O o) { return ZilGetOptionValueInteger(h, nullptr, 0, &o.integer); }, -2},
    {"int null value", [](H h, O) { return ZilGetOptionValueInteger(h, "MemorySizeInKByte", 0, nullptr); }, -2},
    {"int no device", [](H h, O o) { return ZilGetOptionValueInteger(h, "MemorySizeInKByte", 0, &o.integer); }, -8},
    {"uint null handle", [](H, O o) { return ZilGetOptionValueUInteger(nullptr, "x", 0, &o.unsigned_value); }, -2},
    {"uint null value", [](H h, O) { return ZilGetOptionValueUInteger(h, "x", 0, nullptr); }, -2},
    {"uint no device", [](H h, O o) { return ZilGetOptionValueUInteger(h, "x", 0, &o.unsigned_value); }, -8},
    {"string null name", [](H h, O o) { return ZilGetOptionValueString(h, nullptr, 0, o.text); }, -2},
    {"string null value", [](H h, O) { return ZilGetOptionValueString(h, "SysName", 0, nullptr); }, -2},
    {"string no device", [](H h, O o) { return ZilGetOptionValueString(h, "SysName", 65535, o.text); }, -8},

    // Status records: pointers and selectors, then the status object.
    {"printer null handle", [](H, O o) { return ZilGetPrinterInfo(nullptr, &o.printer); }, -2},
    {"printer null info", [](H h, O) { return ZilGetPrinterInfo(h, nullptr); }, -2},
    {"printer no device", [](H h, O o) { return ZilGetPrinterInfo(h, &o.printer); }, -8},
    {"storage count null", [](H h, O) { return ZilGetNumberOfStorageInfo(h, nullptr); }, -2},
    {"storage count no device", [](H h, O o) { return ZilGetNumberOfStorageInfo(h, &o.count); }, -8},
    {"device count null handle", [](H, O o) { return ZilGetNumberOfDeviceInfo(nullptr, &o.count); }, -2},
    {"device count no device", [](H h, O o) { return ZilGetNumberOfDeviceInfo(h, &o.count); }, -8},
    {"input count null", [](H h, O) { return ZilGetNumberOfInputTrayInfo(h, nullptr); }, -2},
    {"input count no device", [](H h, O o) { return ZilGetNumberOfInputTrayInfo(h, &o.count); }, -8},
    {"output count null", [](H h, O) { return ZilGetNumberOfOutputTrayInfo(h, nullptr); }, -2},
    {"output count no device", [](H h, O o) { return ZilGetNumberOfOutputTrayInfo(h, &o.count); }, -8},
    {"toner count null", [](H h, O) { return ZilGetNumberOfTonerInfo(h, nullptr); }, -2},
    {"toner count no device", [](H h, O o) { return ZilGetNumberOfTonerInfo(h, &o.count); }, -8},
    {"alert count null", [](H h, O) { return ZilGetNumberOfAlertInfo(h, nullptr); }, -2},
    {"alert count no device", [](H h, O o) { return ZilGetNumberOfAlertInfo(h, &o.count); }, -8},
    {"job count null", [](H h, O) { return ZilGetNumberOfJobInfo(h, 0, nullptr); }, -2},
    {"job count filter 3", [](H h, O o) { return ZilGetNumberOfJobInfo(h, 3, &o.count); }, -2},
    {"job count filter max", [](H h, O o) { return ZilGetNumberOfJobInfo(h, 0xffffffffu, &o.count); }, -2},
    {"job count filter 2", [](H h, O o) { return ZilGetNumberOfJobInfo(h, 2, &o.count); }, -8},
    {"storage null info", [](H h, O) { return ZilGetStorageInfo(h, 0, nullptr); }, -2},
    {"storage no device", [](H h, O o) { return ZilGetStorageInfo(h, -1, &o.storage); }, -8},
    {"device null handle", [](H, O o) { return ZilGetDeviceInfo(nullptr, 0, &o.device); }, -2},
    {"device no device", [](H h, O o) { return ZilGetDeviceInfo(h, 0, &o.device); }, -8},
    {"input null info", [](H h, O) { return ZilGetInputTrayInfo(h, 0, nullptr); }, -2},
    {"input no device", [](H h, O o) { return ZilGetInputTrayInfo(h, 0, &o.input); }, -8},
    {"output null info", [](H h, O) { return ZilGetOutputTrayInfo(h, 0, nullptr); }, -2},
    {"output no device", [](H h, O o) { return ZilGetOutputTrayInfo(h, 0, &o.output); }, -8},
    {"toner null info", [](H h, O) { return ZilGetTonerInfo(h, 0, nullptr); }, -2},
    {"toner no device", [](H h, O o) { return ZilGetTonerInfo(h, 0, &o.toner); }, -8},
    {"alert null info", [](H h, O) { return ZilGetAlertInfo(h, 0, nullptr); }, -2},
    {"alert no device", [](H h, O o) { return ZilGetAlertInfo(h, 0, &o.alert); }, -8},
    {"job null info", [](H h, O) { return ZilGetJobInfo(h, 0, nullptr); }, -2},
    {"job no device", [](H h, O o) { return ZilGetJobInfo(h, 5, &o.job); }, -8},
    {"charset null", [](H h, O) { return ZilGetCharSet(h, 0, nullptr); }, -2},
    {"charset which 2", [](H h, O o) { return ZilGetCharSet(h, 2, &o.integer); }, -2},
    {"charset no device", [](H h, O o) { return ZilGetCharSet(h, 1, &o.integer); }, -8},
    {"cancel null handle", [](H, O) { return ZilCancelJob(nullptr, "12"); }, -2},
    {"cancel null id", [](H h, O) { return ZilCancelJob(h, nullptr); }, -2},
    {"cancel no device", [](H h, O) { return ZilCancelJob(h, "12"); }, -8},
};

// All rows share one handle on purpose: besides checking each call alone, this shows that a long
// run of refused calls leaves the handle usable for the next.
TEST(ZilArgumentChecks, EveryFunctionOnAFreshHandle) {
    CZilHandle* handle = nullptr;
    // ASSERT ends the test here, because the loop below dereferences the handle and could not run
    // without it.
    ASSERT_EQ(ZilInit(&handle), ZIL_OK);
    // Gives the handle a known setting that a faulty row could overwrite. The text must stay equal
    // to the one compared inside the loop.
    ASSERT_EQ(ZilCommandString(handle, "CmdSetCommunityFind", "find"), ZIL_OK);
    for (const CheckCase& c : kCases) {
        // New for each row, so that a write by one call is not also reported against the calls
        // after it.
        Outputs out;
        // EXPECT lets the loop go on after a mismatch, so one run reports every row that differs.
        EXPECT_EQ(c.call(handle, out), c.expected) << c.what;
        EXPECT_TRUE(out.untouched()) << c.what;
        // A failed call leaves the handle as it was and usable.
        EXPECT_EQ(handle->option(), nullptr) << c.what;
        // The option and status objects must both stay null. The rows that expect -8 rely on this,
        // as they stand for a handle without a device.
        EXPECT_EQ(handle->status(), nullptr) << c.what;
        // Discovery rows are refused before they may alter the community, so the value set ahead
        // of the loop has to survive them.
        EXPECT_STREQ(handle->community(CZilHandle::COMMUNITY_FIND), "find") << c.what;
        // The Ex rows hand in a USM record along with their bad argument. A version still at -1
        // shows that the refused call stored nothing from it in the handle.
        EXPECT_EQ(handle->usm()->get_version(), -1) << c.what;
    }
    ZilUnInit(handle);
}

// There is no result to compare, so the test passes when all three calls return; a null
// dereference in one of them would end the test program. It also fixes that callers may release a
// handle they never obtained.
TEST(ZilArgumentChecks, VoidFunctionsIgnoreNullHandle) {
    ZilFindClearFilter(nullptr);
    ZilFindResetPosition(nullptr);
    ZilUnInit(nullptr);
}

}  // namespace
