// Timed runs of the exported functions against local agents in network
// namespaces of this program (needs root). Not a test: figures are printed,
// nothing is asserted. See README.md.
//
//   bench_api walk [rows]             prtMarkerSupplies table of `rows` rows
//                                     (default 1000) through ZilGetNumberOfTonerInfo,
//                                     beside snmpwalk of the same columns
//   bench_api discovery [n...]        ZilFindDeviceSNMP to 255.255.255.255 with n
//                                     answering agents (default 10 50 200)
//   bench_api memory                  heap and RSS of a full status read
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/alloc_hook/alloc_hook.h"
#include "support/child_process.h"
#include "support/netns.h"
#include "support/snmpsim_agent.h"
#include "support/temp_dir.h"
#include "zil.h"

namespace {

using namespace zil_test;
using Clock = std::chrono::steady_clock;

// The same loopback address goes to the agent, to ZilInitDevice and to snmpwalk. Each network
// namespace has its own loopback, so both clients have to run in the agent's namespace to reach
// it.
constexpr char kPrinter[] = "127.0.0.2";
// These are the same five columns that printer_with_supplies writes. Each one gets its own
// snmpwalk, so their order here does not matter.
constexpr const char* kTonerColumns[] = {"1.3.6.1.2.1.43.11.1.1.5", "1.3.6.1.2.1.43.11.1.1.7",
                                         "1.3.6.1.2.1.43.11.1.1.8", "1.3.6.1.2.1.43.11.1.1.9",
                                         "1.3.6.1.2.1.43.11.1.1.6"};

// Fractional milliseconds on the steady clock, so a change of the system time during a run cannot
// distort a figure.
double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts its own copy, so the caller's samples keep their order. The vector must not be empty.
// Three samples give index 1, the middle one; an even count gives the upper of the two middle
// values, so {1, 2, 3, 4} yields 3.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// On Linux ru_maxrss is the high-water mark of the process in KiB. It never falls, so two readings
// differ only if the work between them went beyond every earlier peak.
long max_rss_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The simulated printer's data with its prtMarkerSupplies table replaced by
// `rows` rows, all supply type 3 (toner), so every row becomes a record.
std::string printer_with_supplies(int rows) {
    std::ifstream in(fixture_path("printer.snmprec"));
    std::vector<std::string> before, after;
    // The trailing dot keeps the match to columns of this table; without it an OID such as
    // 1.3.6.1.2.1.43.11.1.10 would match too.
    const std::string prefix = "1.3.6.1.2.1.43.11.1.1.";
    // Splits the remaining lines around the old table, so the generated rows go in exactly where
    // it stood and the file stays in OID order. If the fixture has no such rows, everything lands
    // in `before` and the new table comes last.
    bool seen = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0) {
            seen = true;
        } else {
            (seen ? after : before).push_back(line);
        }
    }
    std::ostringstream out;
    for (const auto& l : before) out << l << "\n";
    // Columns in OID order: 5 type, 6 description, 7 unit, 8 max, 9 level.
    for (int col = 5; col <= 9; ++col) {
        // Rows run inside columns because OIDs sort by column first: 5.1.1, 5.1.2 and so on, then
        // 6.1.1.
        for (int i = 1; i <= rows; ++i) {
            // A record is OID, type tag and value, parted by bars. Tag 2 is an integer and 4 an
            // octet string, so the first row of column 5 ends in "5.1.1|2|3".
            out << prefix << col << ".1." << i << "|";
            switch (col) {
            case 5: out << "2|3"; break;
            case 6: out << "4|Toner cartridge " << i; break;
            case 7: out << "2|13"; break;
            case 8: out << "2|" << 20000 + i; break;
            // The level stays below 20000 and so under the row's maximum of 20000 + i. Row 1000
            // gets 37000 % 20000 = 17000 against a maximum of 21000.
            default: out << "2|" << (i * 37) % 20000; break;
            }
            out << "\n";
        }
    }
    for (const auto& l : after) out << l << "\n";
    return out.str();
}

int walk(int rows) {
    TempDir dir("zil-bench-");
    const std::string data = dir.file("supplies.snmprec");
    if (!write_file(data, printer_with_supplies(rows))) return 1;
    Netns ns("bench");
    if (!ns.ok()) return std::fprintf(stderr, "%s\n", ns.error().c_str()), 1;
    auto options = SnmpsimAgent::Options::in_namespace(ns.name(), kPrinter, 161);
    options.data = {{"public", data}};
    // Declared after the directory and the namespace, so it is destroyed before them, while its
    // data file and network still exist.
    SnmpsimAgent agent(options);
    if (!agent.ok()) return std::fprintf(stderr, "%s\n", agent.error().c_str()), 1;

    std::vector<double> api, walk_tool;
    {
        // This block covers only the library's runs. The snmpwalk processes further down are given
        // the namespace by name instead.
        NetnsScope inside(ns.name());
        CZilHandle* h = nullptr;
        if (ZilInit(&h) != 0 || ZilInitDevice(h, kPrinter, ZIL_PROTOCOL_UDP, 2000, 1) != 0) {
            std::fprintf(stderr, "cannot open the simulated printer\n");
            return 1;
        }
        // The handle is opened once, before the loop, so the samples hold the table read alone and
        // not the cost of opening the device.
        for (int run = 0; run < 3; ++run) {
            int32_t n = 0;
            const auto start = Clock::now();
            const int32_t rc = ZilGetNumberOfTonerInfo(h, &n);
            api.push_back(ms_since(start));
            // A short count ends the benchmark, since the time of an incomplete walk would look
            // better than it is.
            if (rc != 0 || n != rows) {
                std::fprintf(stderr, "ZilGetNumberOfTonerInfo: %d, %d rows\n", rc, n);
                return 1;
            }
        }
        ZilUnInit(h);
    }
    // The same columns with Net-SNMP's snmpwalk, SNMPv1 like the library.
    for (int run = 0; run < 3; ++run) {
        // snmpwalk takes one subtree per run: the five columns one after the other.
        auto start = Clock::now();
        CommandResult r;
        for (const char* column : kTonerColumns) {
            r = run_command({"snmpwalk", "-v1", "-c", "public", "-On", "-t", "2", "-r", "1", kPrinter, column}, 120000,
                            ns.name());
            // Each value takes one output line, as the generated descriptions contain no line
            // breaks, so the line count equals the number of rows walked.
            const long lines = std::count(r.output.begin(), r.output.end(), '\n');
            if (r.exit_code != 0 || lines != rows) {
                std::fprintf(stderr, "snmpwalk %s: exit %d, %ld lines\n", column, r.exit_code, lines);
                return 1;
            }
        }
        // One sample spans all five processes, including their start-up, whereas the library's
        // samples are calls within this process.
        walk_tool.push_back(ms_since(start));
    }
    // Both results are divided by the table's rows, not by its cells: 500 ms for 1000 rows prints
    // as 0.500 ms/row although five columns were read.
    auto line = [rows](const char* what, const std::vector<double>& t) {
        const double m = median(t);
        std::printf("%-44s %9.1f ms  %7.3f ms/row\n", what, m, m / rows);
    };
    std::printf("table walk, %d rows x 5 columns, snmpsim on %s:161 (median of 3)\n", rows, kPrinter);
    line("ZilGetNumberOfTonerInfo (GetNext per row)", api);
    line("snmpwalk -v1 of the 5 columns (per column)", walk_tool);
    return 0;
}

int discovery(int agents) {
    const auto setup = Clock::now();
    // One namespace more than there are agents: number 0 is for the caller, 1 to `agents` are for
    // the responder.
    TestNetwork net(agents + 1);
    if (!net.ok()) return std::fprintf(stderr, "%s\n", net.error().c_str()), 1;
    TempDir dir("zil-bench-");
    std::vector<std::string> argv = {"/usr/bin/python3", std::string(ZIL_BENCH_DIR) + "/discovery_responder.py",
                                     dir.file("ready")};
    for (int i = 1; i <= agents; ++i) argv.push_back(net.name(i));
    ChildProcess responder;
    if (!responder.start(argv, dir.file("responder.log"))) return std::fprintf(stderr, "%s\n", responder.error().c_str()), 1;
    // Waits up to 300 x 50 ms = 15 s for the ready file to have content, and stops early if the
    // responder exits.
    for (int i = 0; i < 300 && read_file(dir.file("ready")).empty(); ++i) {
        if (!responder.running()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Reading the file again covers both ways out of the loop without success, the time running
    // out and the responder ending. Its log is printed before the temporary directory goes.
    if (read_file(dir.file("ready")).empty()) {
        std::fprintf(stderr, "responder not ready: %s\n", read_file(dir.file("responder.log")).c_str());
        return 1;
    }
    const double setup_ms = ms_since(setup);

    // Entered only once the responder is ready, so the searches below start from namespace 0 with
    // every agent already set up.
    NetnsScope inside(net.name(0));
    CZilHandle* h = nullptr;
    if (ZilInit(&h) != 0) return 1;
    constexpr int32_t kTimeoutMs = 2000;
    std::vector<double> times;
    int32_t found = 0;
    for (int run = 0; run < 3; ++run) {
        const auto start = Clock::now();
        const int32_t rc = ZilFindDeviceSNMP(h, nullptr, ZIL_PROTOCOL_UDP, kTimeoutMs, 0, &found);
        times.push_back(ms_since(start));
        if (rc != 0) return std::fprintf(stderr, "ZilFindDeviceSNMP: %d\n", rc), 1;
        // Missing agents are reported but the sample still counts; only an error code ends the
        // benchmark.
        if (found != agents) std::fprintf(stderr, "run %d: %d of %d agents found\n", run, found, agents);
    }
    // Read them all out, as a caller would.
    char address[256], model[256], extra[256], oid[256];
    // Counted separately from `found`, so the summary shows whether the list read from the handle
    // agrees with the number reported by the last search.
    int listed = 0;
    while (ZilGetDeviceNext(h, address, model, extra, oid)) ++listed;
    ZilUnInit(h);
    std::printf("discovery: %3d agents, %3d found, %3d listed, call %7.1f ms (time-out %d ms, median of 3); "
                "network set-up %.1f s\n",
                agents, found, listed, median(times), kTimeoutMs, setup_ms / 1000);
    return 0;
}

int memory() {
    Netns ns("bench");
    if (!ns.ok()) return std::fprintf(stderr, "%s\n", ns.error().c_str()), 1;
    SnmpsimAgent agent(SnmpsimAgent::Options::in_namespace(ns.name(), kPrinter, 161));
    if (!agent.ok()) return std::fprintf(stderr, "%s\n", agent.error().c_str()), 1;
    NetnsScope inside(ns.name());

    // The baselines are taken after the namespace and agent exist, so their allocations stay out
    // of the heap figures. The peak is reset last, just before the timed work, and is later
    // reported relative to live_before.
    const long rss_before = max_rss_kb();
    const std::int64_t live_before = NLucAllocHook::live_bytes();
    const std::uint64_t allocations_before = NLucAllocHook::allocations();
    NLucAllocHook::reset_peak();
    const auto start = Clock::now();

    CZilHandle* h = nullptr;
    int32_t rc = ZilInit(&h);
    if (rc == 0) rc = ZilInitDevice(h, kPrinter, ZIL_PROTOCOL_UDP, 2000, 1);
    if (rc != 0) return std::fprintf(stderr, "open: %d\n", rc), 1;
    // These six share one signature and can be called in a loop. The job table needs an extra
    // argument and is read separately, which makes the seven tables of the report.
    int32_t (*const counts[])(CZilHandle*, int32_t*) = {ZilGetNumberOfStorageInfo,    ZilGetNumberOfDeviceInfo,
                                                        ZilGetNumberOfInputTrayInfo, ZilGetNumberOfOutputTrayInfo,
                                                        ZilGetNumberOfTonerInfo,     ZilGetNumberOfAlertInfo};
    int32_t n = 0, records = 0;
    for (auto count : counts) {
        if (count(h, &n) != 0) return 1;
        records += n;
    }
    if (ZilGetNumberOfJobInfo(h, ZIL_JOBS_ALL, &n) != 0) return 1;
    records += n;
    ZilPrinterInfo printer;
    int32_t charset = 0;
    if (ZilGetPrinterInfo(h, &printer) != 0 || ZilGetCharSet(h, ZIL_CHARSET_PRINTER, &charset) != 0 ||
        ZilRefreshOptions(h) != 0)
        return 1;
    // Has to be read before ZilUnInit to show what the open handle holds. The same difference
    // taken afterwards, in the report, shows what remains once it is closed.
    const std::int64_t held = NLucAllocHook::live_bytes() - live_before;
    ZilUnInit(h);
    // The elapsed time includes closing the handle as well as opening and reading.
    const double elapsed = ms_since(start);

    std::printf("full status read (open, 7 tables = %d records, printer info, charset, options refresh):\n", records);
    std::printf("  %.1f ms, %llu allocations\n", elapsed,
                static_cast<unsigned long long>(NLucAllocHook::allocations() - allocations_before));
    std::printf("  heap peak %.1f KiB above the start, %.1f KiB held by the open handle before ZilUnInit, "
                "%lld bytes left after it\n",
                (NLucAllocHook::peak_bytes() - live_before) / 1024.0, held / 1024.0,
                static_cast<long long>(NLucAllocHook::live_bytes() - live_before));
    std::printf("  process max RSS %ld KiB (%ld KiB before the read)\n", max_rss_kb(), rss_before);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "walk") return walk(argc > 2 ? std::atoi(argv[2]) : 1000);
    if (what == "memory") return memory();
    if (what == "discovery") {
        std::vector<int> sizes;
        for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
        if (sizes.empty()) sizes = {10, 50, 200};
        int status = 0;
        // A failed size does not stop the others: with sizes 10, 50 and 200, a failure at 50 still
        // runs 200, and the exit status stays 1.
        for (int n : sizes) status |= discovery(n);
        return status;
    }
    std::fprintf(stderr, "usage: %s walk [rows] | discovery [n...] | memory\n", argv[0]);
    // Status 2 marks a missing or unknown mode, apart from the 1 that a failed benchmark returns.
    return 2;
}
