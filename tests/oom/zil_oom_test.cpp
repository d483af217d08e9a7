// Out-of-memory sweep over the exported functions of a full session.
//
// For each call: one run with the hook off counts the allocations the call
// makes (A) and keeps its result; then for N in sweep_points(A) the call runs
// with (a) only the Nth allocation failing and (b) the Nth and every later one
// failing. Each such call must either succeed with exactly the reference
// result or fail with a negative code (-3 where the failure is memory), and
// the same call with the hook off must then give the reference result again.
// Leaks on the failure paths are found by LeakSanitizer / valgrind, which the
// test command runs this binary under.
//
// The simulated printer answers on 127.0.0.2:161 in a namespace of this test;
// discovery asks that address directly.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/alloc_hook/alloc_hook.h"
#include "support/printer_api_test.h"
#include "support/snmpsim_agent.h"
#include "support/snmpv3_users.h"
#include "zil.h"

namespace {

constexpr char kPrinter[] = "127.0.0.2";
constexpr int32_t kTimeoutMs = 1000;
constexpr int32_t kRetries = 1;
// Discovery always listens for its whole time-out.
constexpr int32_t kFindTimeoutMs = 150;

// Every N up to kDense, then evenly spread up to A so that there are at most
// `max_points` in all, A itself included. Calls whose allocations grow with the
// rows read (table walks) make a few hundred; the stride keeps the run short
// while the first allocations of every call (argument objects, request set-up)
// and the last are always hit.
std::vector<std::uint64_t> sweep_points(std::uint64_t made, std::uint64_t max_points) {
    constexpr std::uint64_t kDense = 24;
    std::vector<std::uint64_t> points;
    for (std::uint64_t n = 1; n <= made && n <= kDense; ++n) points.push_back(n);
    if (made > kDense) {
        const std::uint64_t rest = made - kDense;
        const std::uint64_t slots = max_points > kDense ? max_points - kDense : 1;
        const std::uint64_t stride = (rest + slots - 1) / slots;
        for (std::uint64_t n = kDense + stride; n < made; n += stride) points.push_back(n);
        points.push_back(made);
    }
    return points;
}

template <class T>
std::string bytes_of(const T& v) {
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// Where two results differ, briefly (records are mostly zero padding).
::testing::AssertionResult same_result(const std::string& got, const std::string& want) {
    if (got == want) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    auto hex = [at](const std::string& s) {
        std::string out;
        char buf[4];
        for (std::size_t i = at; i < s.size() && i < at + 24; ++i) {
            std::snprintf(buf, sizeof buf, "%02x ", static_cast<unsigned char>(s[i]));
            out += buf;
        }
        return out;
    };
    return ::testing::AssertionFailure() << "results differ at byte " << at << " of " << want.size() << " (got "
                                         << got.size() << "): got [" << hex(got) << "] want [" << hex(want) << "]";
}

// One exported call on a prepared handle. `call` returns the status the caller
// sees; `result` (hook off, after a successful call) describes what the call
// produced, so that a success under failure can be compared with the reference.
struct Step {
    std::string name;
    std::function<int32_t(CZilHandle*)> call;
    std::function<std::string(CZilHandle*)> result = [](CZilHandle*) { return std::string(); };
    std::uint64_t max_points = 48;
};

// Count function plus the records it makes readable.
template <class Record>
Step table_step(const char* name, int32_t (*count)(CZilHandle*, int32_t*),
                int32_t (*read)(CZilHandle*, int32_t, Record*)) {
    auto n = std::make_shared<int32_t>(-1);
    Step s;
    s.name = name;
    s.call = [count, n](CZilHandle* h) { return count(h, n.get()); };
    s.result = [read, n](CZilHandle* h) {
        std::string out = "n=" + std::to_string(*n) + ";";
        for (int32_t i = 0; i < *n; ++i) {
            Record r;
            std::memset(&r, 0, sizeof r);
            const int32_t rc = read(h, i, &r);
            out += std::to_string(rc) + ":" + bytes_of(r);
        }
        return out;
    };
    return s;
}

template <class Record>
Step record_step(const char* name, int32_t (*read)(CZilHandle*, int32_t, Record*), int32_t index) {
    auto r = std::make_shared<Record>();
    Step s;
    s.name = name;
    s.call = [read, r, index](CZilHandle* h) {
        std::memset(r.get(), 0, sizeof(Record));
        return read(h, index, r.get());
    };
    s.result = [r](CZilHandle*) { return bytes_of(*r); };
    return s;
}

// A few options of the last refresh, with the status of each read.
std::string option_values(CZilHandle* h) {
    int32_t mb = -1, tray = -1;
    int16_t copier = -1;
    char name[256] = {};
    std::ostringstream out;
    out << ZilGetOptionValueInteger(h, "MemorySizeInMByte", 0, &mb) << ":" << mb << ","
        << ZilGetOptionValueInteger(h, "InputTrayType", 1, &tray) << ":" << tray << ","
        << ZilGetOptionValueBoolean(h, "Copier", 0, &copier) << ":" << copier << ","
        << ZilGetOptionValueString(h, "SysName", 0, name) << ":" << name;
    return out.str();
}

struct SweepStats {
    std::uint64_t allocations = 0;
    std::size_t points = 0;
    std::map<int32_t, int> codes;  // status → how many failing runs gave it
};

// The sweep itself, for a printer set up by `Derived`.
template <class Derived>
class OomSweepBase : public zil_test::PrinterApiTest<Derived> {
protected:
    using zil_test::PrinterApiTest<Derived>::handle_;

    void TearDownInside() override {
        NLucAllocHook::disarm();
        zil_test::PrinterApiTest<Derived>::TearDownInside();
    }

    // Runs the sweep of one step on handle_ (prepared by the test).
    void sweep(const Step& s) {
        // ZIL_OOM_ONLY=<call name> sweeps that call alone (for a debugger).
        const char* only = std::getenv("ZIL_OOM_ONLY");
        if (only != nullptr && s.name != only) return;
        SCOPED_TRACE(s.name);
        const std::uint64_t before = NLucAllocHook::allocations();
        const int32_t ref_rc = s.call(handle_);
        SweepStats stats;
        stats.allocations = NLucAllocHook::allocations() - before;
        ASSERT_EQ(ref_rc, 0) << "reference run";
        const std::string reference = s.result(handle_);

        const auto points = sweep_points(stats.allocations, s.max_points);
        stats.points = points.size();
        for (const std::uint64_t n : points) {
            for (const bool from : {false, true}) {
                const std::uint64_t failures = NLucAllocHook::failures();
                if (from)
                    NLucAllocHook::fail_from(n);
                else
                    NLucAllocHook::fail_nth(n);
                const int32_t rc = s.call(handle_);
                NLucAllocHook::disarm();
                const bool hit = NLucAllocHook::failures() != failures;
                const std::string where = std::string(from ? "from " : "only ") + std::to_string(n);
                if (rc == 0) {
                    if (hit) {
                        EXPECT_TRUE(same_result(s.result(handle_), reference)) << "success with another result, " << where;
                    }
                } else {
                    EXPECT_LT(rc, 0) << where;
                    EXPECT_TRUE(hit) << "failed without an allocation failure (" << rc << "), " << where;
                    ++stats.codes[rc];
                    if (std::getenv("ZIL_OOM_VERBOSE")) {
                    std::printf("  %s %s -> %d\n", s.name.c_str(), where.c_str(), rc);
                    std::fflush(stdout);
                }
                }
                // The handle works again once memory is back.
                ASSERT_EQ(s.call(handle_), 0) << "after " << where;
                ASSERT_TRUE(same_result(s.result(handle_), reference)) << "after " << where;
            }
        }
        std::ostringstream line;
        line << s.name << ": " << stats.allocations << " allocations, " << stats.points << " points; failures:";
        for (const auto& [code, times] : stats.codes) line << " " << code << "x" << times;
        std::printf("[   OOM    ] %s\n", line.str().c_str());
        ::testing::Test::RecordProperty(s.name, line.str());
    }
};

class OomSweepTest : public OomSweepBase<OomSweepTest> {
public:
    static const char* namespace_suffix() { return "oom"; }

protected:
    int32_t open(CZilHandle* h) { return ZilInitDevice(h, kPrinter, ZIL_PROTOCOL_UDP, kTimeoutMs, kRetries); }
};

// The same printer answering SNMPv3 only (user "shaaes", SHA + AES): the
// handle's SNMPv3 cache is made, filled and used under failing allocations.
class OomSweepV3Test : public OomSweepBase<OomSweepV3Test> {
public:
    static const char* namespace_suffix() { return "oomv3"; }
    static void adjust_printer(zil_test::SnmpsimAgent::Options& options) {
        options.extra_args = zil_test::snmpsim_v3_args(zil_test::v3_test_user("shaaes"));
    }

protected:
    int32_t open(CZilHandle* h) {
        const ZilUsmParameters p = zil_test::usm_of(zil_test::v3_test_user("shaaes"), "public");
        return ZilInitDeviceEx(h, kPrinter, ZIL_PROTOCOL_UDP, 2, &p, kTimeoutMs, kRetries);
    }
};

TEST(AllocHook, FailsTheNthAllocationOrAllFromIt) {
    NLucAllocHook::fail_nth(2);
    std::unique_ptr<int> first(new (std::nothrow) int(1));
    std::unique_ptr<int> second(new (std::nothrow) int(2));
    std::unique_ptr<int> third(new (std::nothrow) int(3));
    NLucAllocHook::disarm();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);

    NLucAllocHook::fail_from(1);
    EXPECT_THROW((void)std::make_unique<int[]>(4), std::bad_alloc);
    EXPECT_EQ(new (std::nothrow) char, nullptr);
    NLucAllocHook::disarm();
    EXPECT_NE(std::make_unique<char>(), nullptr);
}

// ZilInit builds the handle, its discovery object and USM plug-in: every
// failure answers -3 and leaves *handle alone; ZilUnInit of a handle with an
// open device and filled lists frees everything (leaks show under LSan).
TEST_F(OomSweepTest, HandleLifecycle) {
    Step init{"ZilInit", [](CZilHandle*) {
                  CZilHandle* h = reinterpret_cast<CZilHandle*>(0x1);
                  const int32_t rc = ZilInit(&h);
                  if (rc == 0) {
                      ZilUnInit(h);
                  } else {
                      EXPECT_EQ(h, reinterpret_cast<CZilHandle*>(0x1)) << "handle written on failure";
                      EXPECT_EQ(rc, ZIL_E_NO_MEMORY);
                  }
                  return rc;
              }};
    sweep(init);

    Step command{"ZilCommandString", [](CZilHandle* h) {
                     return ZilCommandString(h, "CmdSetCommunityGetOption", "public");
                 }};
    sweep(command);

    CZilHandle* full = nullptr;
    ASSERT_EQ(ZilInit(&full), 0);
    ASSERT_EQ(open(full), 0);
    int32_t n = 0;
    ASSERT_EQ(ZilGetNumberOfDeviceInfo(full, &n), 0);
    ASSERT_EQ(ZilRefreshOptions(full), 0);
    const std::uint64_t before = NLucAllocHook::allocations();
    NLucAllocHook::fail_from(1);
    ZilUnInit(full);  // must not need memory to free memory
    NLucAllocHook::disarm();
    EXPECT_EQ(NLucAllocHook::allocations() - before, 0u) << "ZilUnInit allocates";
}

TEST_F(OomSweepTest, DeviceOpening) {
    Step opening{"ZilInitDevice", [this](CZilHandle* h) { return open(h); },
                 [](CZilHandle* h) {
                     int32_t n = -1;
                     const int32_t rc = ZilGetNumberOfTonerInfo(h, &n);
                     return std::to_string(ZilIsSupportedOID(h, "1.3.6.1.4.1.297")) + "/" + std::to_string(rc) +
                            "/" + std::to_string(n);
                 }};
    sweep(opening);
}

// SNMPv3: the opening makes the cache; the walks after it find the engine
// and keys there, and a fresh handle's first walk fills it.
TEST_F(OomSweepV3Test, DeviceOpeningAndWalks) {
    Step opening{"ZilInitDeviceEx v3", [this](CZilHandle* h) { return open(h); },
                 [](CZilHandle* h) {
                     int32_t n = -1;
                     const int32_t rc = ZilGetNumberOfTonerInfo(h, &n);
                     return std::to_string(rc) + "/" + std::to_string(n);
                 }};
    sweep(opening);
    ASSERT_EQ(open(handle_), 0);
    sweep(table_step("ZilGetNumberOfTonerInfo v3", ZilGetNumberOfTonerInfo, ZilGetTonerInfo));
}

// SNMPv3 option refresh: its requests use the engine and keys the opening
// put in the handle's cache.
TEST_F(OomSweepV3Test, OptionsRefresh) {
    ASSERT_EQ(open(handle_), 0);
    sweep({"ZilRefreshOptions v3", ZilRefreshOptions, option_values});
}

TEST_F(OomSweepTest, StatusTablesAndRecords) {
    ASSERT_EQ(open(handle_), 0);
    const Step steps[] = {
        table_step("ZilGetNumberOfStorageInfo", ZilGetNumberOfStorageInfo, ZilGetStorageInfo),
        table_step("ZilGetNumberOfDeviceInfo", ZilGetNumberOfDeviceInfo, ZilGetDeviceInfo),
        table_step("ZilGetNumberOfInputTrayInfo", ZilGetNumberOfInputTrayInfo, ZilGetInputTrayInfo),
        table_step("ZilGetNumberOfOutputTrayInfo", ZilGetNumberOfOutputTrayInfo, ZilGetOutputTrayInfo),
        table_step("ZilGetNumberOfTonerInfo", ZilGetNumberOfTonerInfo, ZilGetTonerInfo),
        table_step("ZilGetNumberOfAlertInfo", ZilGetNumberOfAlertInfo, ZilGetAlertInfo),
        // Record copies (after the counts above filled the lists).
        record_step("ZilGetStorageInfo", ZilGetStorageInfo, 1),
        record_step("ZilGetDeviceInfo", ZilGetDeviceInfo, 0),
        record_step("ZilGetInputTrayInfo", ZilGetInputTrayInfo, 2),
        record_step("ZilGetOutputTrayInfo", ZilGetOutputTrayInfo, 1),
        record_step("ZilGetTonerInfo", ZilGetTonerInfo, 0),
        record_step("ZilGetAlertInfo", ZilGetAlertInfo, 2),
    };
    for (const auto& s : steps) sweep(s);
}

TEST_F(OomSweepTest, PrinterJobsCharsetsAndCancel) {
    ASSERT_EQ(open(handle_), 0);
    auto info = std::make_shared<ZilPrinterInfo>();
    auto charset = std::make_shared<int32_t>(0);
    const Step steps[] = {
        {"ZilGetPrinterInfo",
         [info](CZilHandle* h) {
             std::memset(info.get(), 0, sizeof *info);
             return ZilGetPrinterInfo(h, info.get());
         },
         [info](CZilHandle*) { return bytes_of(*info); }},
        table_step("ZilGetNumberOfJobInfo",
                   +[](CZilHandle* h, int32_t* n) { return ZilGetNumberOfJobInfo(h, ZIL_JOBS_ALL, n); },
                   ZilGetJobInfo),
        record_step("ZilGetJobInfo", ZilGetJobInfo, 0),
        {"ZilGetCharSet(printer)", [charset](CZilHandle* h) { return ZilGetCharSet(h, ZIL_CHARSET_PRINTER, charset.get()); },
         [charset](CZilHandle*) { return std::to_string(*charset); }},
        {"ZilGetCharSet(jobs)", [charset](CZilHandle* h) { return ZilGetCharSet(h, ZIL_CHARSET_JOBS, charset.get()); },
         [charset](CZilHandle*) { return std::to_string(*charset); }},
        {"ZilCancelJob", [](CZilHandle* h) { return ZilCancelJob(h, "JOB17"); }},
    };
    for (const auto& s : steps) sweep(s);
}

TEST_F(OomSweepTest, OptionsRefreshAndReads) {
    ASSERT_EQ(open(handle_), 0);
    auto text = std::make_shared<std::string>();
    const Step steps[] = {
        {"ZilRefreshOptions", ZilRefreshOptions, option_values},
        {"ZilGetOptionValueInteger",
         [text](CZilHandle* h) {
             int32_t v = -1;
             const int32_t rc = ZilGetOptionValueInteger(h, "MemorySizeInMByte", 0, &v);
             *text = std::to_string(v);
             return rc;
         },
         [text](CZilHandle*) { return *text; }},
        {"ZilGetOptionValueBoolean",
         [text](CZilHandle* h) {
             int16_t v = -1;
             const int32_t rc = ZilGetOptionValueBoolean(h, "Copier", 0, &v);
             *text = std::to_string(v);
             return rc;
         },
         [text](CZilHandle*) { return *text; }},
        {"ZilGetOptionValueString",
         [text](CZilHandle* h) {
             char v[256] = {};
             const int32_t rc = ZilGetOptionValueString(h, "SysName", 0, v);
             *text = v;
             return rc;
         },
         [text](CZilHandle*) { return *text; }},
        {"ZilIsSupportedOID", [](CZilHandle* h) { return ZilIsSupportedOID(h, "1.3.6.1.4.1.297") == 1 ? 0 : -1; }},
    };
    for (const auto& s : steps) sweep(s);
}

TEST_F(OomSweepTest, Discovery) {
    auto count = std::make_shared<int32_t>(-1);
    Step find{"ZilFindDeviceSNMP",
              [count](CZilHandle* h) {
                  return ZilFindDeviceSNMP(h, kPrinter, ZIL_PROTOCOL_UDP, kFindTimeoutMs, 0, count.get());
              },
              [count](CZilHandle* h) {
                  std::string out = "n=" + std::to_string(*count);
                  char address[256], model[256], extra[256], oid[256];
                  for (int i = 0; i <= *count && i < 4; ++i) {
                      const int16_t more = ZilGetDeviceNext(h, address, model, extra, oid);
                      out += ";" + std::to_string(more);
                      if (more) out += std::string(":") + address + "|" + model + "|" + extra + "|" + oid;
                  }
                  return out;
              },
              24};
    ASSERT_EQ(ZilFindAddFilter(handle_, "1.3.6.1.4.1.297"), 0);
    sweep(find);
    ASSERT_EQ(*count, 1);

    Step filter{"ZilFindAddFilter", [](CZilHandle* h) {
                    ZilFindClearFilter(h);
                    return ZilFindAddFilter(h, "1.3.6.1.4.1.297.1");
                }};
    sweep(filter);
}

}  // namespace
