// The library beside Net-SNMP against one snmpd, in one run, so every figure
// comes with its anchor. Needs root: each mode makes a network namespace and
// starts its own snmpd there on 127.0.0.2:161 (the API only talks to port
// 161). The two sides take turns round by round; each mode prints min and
// median per side and the ratio of the medians. Not a test: nothing is
// asserted. See README.md.
//
//   bench_anchor walk [rows] [rounds]     SNMPv1 walk of a `rows`-row, 5-column
//                                         prtMarkerSupplies table: ZilGetNumberOfTonerInfo
//                                         vs a Net-SNMP GetNext loop (CPU and wall per row)
//   bench_anchor v3op [ops] [rounds]      ZilGetPrinterInfo over SNMPv3 (SHA/AES) vs a
//                                         reused Net-SNMP session doing the same GetNexts
//   bench_anchor v3walk [rows] [rounds]   the table over SNMPv3 vs snmpwalk -v3 processes
//   bench_anchor floor [n] [rounds]       loopback UDP round trip, one Net-SNMP GetNext
//                                         exchange and one ZilInitDevice (one GET)
//   bench_anchor status [rounds] [show]   the tool's `zil status` over SNMPv1 and SNMPv3 vs
//                                         reused Net-SNMP sessions sending the same requests
//                                         (show: print the first report of each)
//   bench_anchor syscalls ours|ours-v3|netsnmp [walks]   walks of a 200-row table only, for
//                                         strace -c (scripts/bench-anchors takes the difference)
//   bench_anchor syscalls op-holder|op-own [ops]   one-exchange SNMPv1 operations (a dispatcher
//                                         each, as an API call makes), with or without the
//                                         handle's socket holder, for strace -c
//   bench_anchor v1op [ops] [rounds]      CPU per one-exchange SNMPv1 operation (a dispatcher
//                                         and a GET), with and without the socket holder, vs a
//                                         reused Net-SNMP session's exchange
//   bench_anchor v3pair [ops] [rounds]    a thread that opens the printer over SNMPv3 and reads
//                                         its printer info `ops` times, alone and while another
//                                         thread waits on a silent printer (3 s, no retry)
//   bench_anchor v3threads [n] [rounds]   n SNMPv3 GETs per thread to a printer answering 5 ms
//                                         after each request: one thread, then four threads
//                                         with a printer each (wall)
//   bench_anchor pollv3 [rounds]          zil poll --parallel 32 over 32 SNMPv3 printers, 16 of
//                                         them silent, vs zil poll of one silent printer
//
// The Net-SNMP sides run in a forked worker: the library drives Net-SNMP's
// process-wide USM state for its own SNMPv3 requests, and a session of ours
// in the same process would share (and lose) users and engine times with it.
// The worker measures its own CPU time.
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <netpacket/packet.h>
#include <net/ethernet.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <memory>
#include <thread>
#include <vector>

#include "device_commands.h"
#include "poll_command.h"
#include "framework/owned.h"
#include "net/network_address.h"
#include "snmp/model/oid.h"
#include "snmp/model/pdu.h"
#include "snmp/model/value.h"
#include "snmp/model/target.h"
#include "snmp/session/session_dispatcher.h"
#include "snmp/session/socket_holder.h"
#include "snmp/session/v3_cache.h"
#include "snmp/session/v3_session.h"
#include "support/scripted_agent.h"
#include "support/agent_common.h"
#include "support/agent_process.h"
#include "support/child_process.h"
#include "support/netns.h"
#include "support/snmpv3_users.h"
#include "support/temp_dir.h"
#include "tool_options.h"
#include "zil.h"

// Net-SNMP last: its <syslog.h> defines LOG_* macros.
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

namespace {

using namespace zil_test;
using Clock = std::chrono::steady_clock;

constexpr char kPrinter[] = "127.0.0.2";
constexpr char kPeer[] = "udp:127.0.0.2:161";
constexpr int32_t kTimeoutMs = 2000;
constexpr int32_t kRetries = 1;
constexpr char kV3User[] = "shaaes";

// The library's toner walk asks for these five columns in each GetNext.
constexpr const char* kSupplyColumns[] = {"1.3.6.1.2.1.43.11.1.1.5", "1.3.6.1.2.1.43.11.1.1.7",
                                          "1.3.6.1.2.1.43.11.1.1.8", "1.3.6.1.2.1.43.11.1.1.9",
                                          "1.3.6.1.2.1.43.11.1.1.6"};
// hrPrinterStatus and hrPrinterDetectedErrorState: ZilGetPrinterInfo walks them.
constexpr const char* kPrinterColumns[] = {"1.3.6.1.2.1.25.3.5.1.1", "1.3.6.1.2.1.25.3.5.1.2"};

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double minimum(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

void side_line(const char* what, const std::vector<double>& v, const char* unit) {
    std::printf("  %-46s min %10.3f  median %10.3f %s\n", what, minimum(v), median(v), unit);
}

void ratio_line(const char* what, const std::vector<double>& ours, const std::vector<double>& theirs) {
    std::printf("  ratio of medians, %s: %.2f\n", what, median(ours) / median(theirs));
}

// Wall and CPU time of both sides, one entry per round, scaled to one unit
// of work (a row, an operation).
struct TwoSides {
    std::vector<double> ours_wall, ours_cpu, theirs_wall, theirs_cpu;

    void add(double wall_ms, double cpu, double theirs_wall_ms, double theirs_cpu_ms, double scale) {
        ours_wall.push_back(wall_ms * scale);
        ours_cpu.push_back(cpu * scale);
        theirs_wall.push_back(theirs_wall_ms * scale);
        theirs_cpu.push_back(theirs_cpu_ms * scale);
    }
    void print(const std::string& ours, const std::string& theirs, const std::string& per, const char* unit) const {
        side_line((ours + ", wall per " + per).c_str(), ours_wall, unit);
        side_line((theirs + ", wall per " + per).c_str(), theirs_wall, unit);
        side_line((ours + ", CPU per " + per).c_str(), ours_cpu, unit);
        side_line((theirs + ", CPU per " + per).c_str(), theirs_cpu, unit);
        ratio_line(("wall per " + per + " (ours / Net-SNMP)").c_str(), ours_wall, theirs_wall);
        ratio_line(("CPU per " + per + " (ours / Net-SNMP)").c_str(), ours_cpu, theirs_cpu);
    }
};

// ---- the agent ---------------------------------------------------------------

// snmpd without its host-resources modules (the data below replaces them),
// serving fixed values with `override` lines: fast enough that the client's
// work shows, unlike a simulator.
class BenchSnmpd : public AgentProcess {
public:
    // `more`: further addresses it answers on, port 161 each.
    BenchSnmpd(const std::string& netns, std::vector<std::string> config, std::vector<std::string> more = {})
        : AgentProcess("snmpd", "zil-bench-snmpd-", "snmpd.log",
                       Listen{kPrinter, true, false, "", netns, 161, 60000}),
          config_(std::move(config)),
          more_(std::move(more)) {
        if (!dir_.ok()) return;
        ::mkdir(dir_.file("persist").c_str(), 0700);
        start("public");
    }

private:
    bool command(std::vector<std::string>* argv, std::vector<std::string>* env, std::string* why) override {
        std::ostringstream c;
        c << "agentaddress udp:" << kPrinter << ":161";
        for (const std::string& address : more_) c << ",udp:" << address << ":161";
        c << "\n"
          << "rocommunity public default\n"
          << "sysobjectid " << kPrinterFamilyOid << "\n";
        for (const std::string& line : snmpd_v3_config({v3_test_user(kV3User)})) c << line << "\n";
        for (const std::string& line : config_) c << line << "\n";
        const std::string conf = dir_.file("snmpd.conf");
        if (!write_file(conf, c.str())) {
            *why = "cannot write " + conf;
            return false;
        }
        *argv = {"snmpd", "-f", "-Lf", log_path_, "-C", "-c", conf, "-r", "-p", dir_.file("snmpd.pid"), "-I",
                 "-hr_system,hrh_storage,hr_storage,hr_device,hr_other,hr_proc,hr_network,hr_print,hr_disk,"
                 "hr_partition,hrh_filesys,hr_filesys,hr_swrun,hr_swinst,hrSWRunTable,hrSWInstalledTable"};
        *env = {"SNMP_PERSISTENT_DIR=" + dir_.file("persist"), "MIBS=", "SNMPCONFPATH=" + dir_.path()};
        return true;
    }

    std::vector<std::string> config_;
    std::vector<std::string> more_;
};

// A one-row printer table and a supplies table of `rows` toner rows.
std::vector<std::string> table_config(int rows) {
    std::vector<std::string> out = {"override .1.3.6.1.2.1.25.3.5.1.1.1 integer 3",
                                    "override .1.3.6.1.2.1.25.3.5.1.2.1 octet_str 0x00"};
    const std::string prefix = "override .1.3.6.1.2.1.43.11.1.1.";
    for (int col = 5; col <= 9; ++col) {
        for (int i = 1; i <= rows; ++i) {
            std::string line = prefix + std::to_string(col) + ".1." + std::to_string(i) + " ";
            switch (col) {
            case 5: line += "integer 3"; break;  // toner
            case 6: line += "octet_str \"Toner cartridge " + std::to_string(i) + "\""; break;
            case 7: line += "integer 13"; break;  // tenths of grams
            case 8: line += "integer " + std::to_string(20000 + i); break;
            default: line += "integer " + std::to_string((i * 37) % 20000); break;
            }
            out.push_back(line);
        }
    }
    return out;
}

// The simulated printer's data (outside the system group, which snmpd
// answers itself) as override lines.
std::vector<std::string> printer_config() {
    std::vector<std::string> out;
    std::ifstream in(fixture_path("printer.snmprec"));
    auto hex = [](const std::string& bytes) {
        static const char digits[] = "0123456789abcdef";
        std::string h = "0x";
        for (unsigned char c : bytes) h += {digits[c >> 4], digits[c & 15]};
        return h;
    };
    for (std::string line; std::getline(in, line);) {
        const auto a = line.find('|');
        const auto b = a == std::string::npos ? a : line.find('|', a + 1);
        if (b == std::string::npos) continue;
        const std::string oid = line.substr(0, a);
        std::string type = line.substr(a + 1, b - a - 1);
        std::string value = line.substr(b + 1);
        if (oid.rfind("1.3.6.1.2.1.1.", 0) == 0) continue;
        if (type.rfind("2:", 0) == 0) {  // a variation module: its initial value
            type = "2";
            value = value.substr(value.find('=') + 1);
        }
        std::string kind;
        if (type == "2") kind = "integer " + value;
        else if (type == "65") kind = "counter " + value;
        else if (type == "66") kind = "unsigned " + value;
        else if (type == "67") kind = "timeticks " + value;
        else if (type == "6") kind = "object_id ." + value;
        else if (type == "4") kind = "octet_str " + (value.empty() ? std::string("\"\"") : hex(value));
        else if (type == "4x") kind = "octet_str " + (value.empty() ? std::string("\"\"") : "0x" + value);
        else continue;
        out.push_back("override ." + oid + " " + kind);
    }
    return out;
}

// ---- the library side ----------------------------------------------------------

// An opened handle; null (with a message) when the printer does not open.
CZilHandle* open_printer(bool v3) {
    CZilHandle* h = nullptr;
    if (ZilInit(&h) != 0) return nullptr;
    const ZilUsmParameters usm = usm_of(v3_test_user(kV3User));
    const int32_t rc =
        ZilInitDeviceEx(h, kPrinter, ZIL_PROTOCOL_UDP, v3 ? ZIL_SNMP_V3 : ZIL_SNMP_V1, &usm, kTimeoutMs, kRetries);
    if (rc != 0) {
        std::fprintf(stderr, "ZilInitDeviceEx (%s): %d\n", v3 ? "SNMPv3" : "SNMPv1", rc);
        ZilUnInit(h);
        return nullptr;
    }
    return h;
}

// ---- the Net-SNMP side ---------------------------------------------------------

// Numeric OIDs only: no MIB is loaded.
std::vector<oid> arcs_of(const std::string& dotted) {
    std::vector<oid> out;
    for (const char* p = dotted.c_str(); *p != '\0';) {
        char* end = nullptr;
        out.push_back(std::strtoul(p, &end, 10));
        p = *end == '.' ? end + 1 : end;
    }
    return out;
}

// Walks `columns` together, one GetNext of all of them per row, as the
// library does; reads every value into a checksum. Rows read, or -1.
long netsnmp_walk(void* session, const std::vector<std::string>& columns, std::uint64_t* checksum) {
    std::vector<std::vector<oid>> names;
    for (const std::string& c : columns) names.push_back(arcs_of(c));
    const std::vector<oid> first = names[0];
    for (long rows = 0; rows < 100000; ++rows) {
        netsnmp_pdu* request = snmp_pdu_create(SNMP_MSG_GETNEXT);
        for (const auto& n : names) snmp_add_null_var(request, n.data(), n.size());
        netsnmp_pdu* response = nullptr;
        if (snmp_sess_synch_response(session, request, &response) != STAT_SUCCESS || response == nullptr) {
            if (response) snmp_free_pdu(response);
            return -1;
        }
        const netsnmp_variable_list* v = response->variables;
        const bool in_table = response->errstat == SNMP_ERR_NOERROR && v != nullptr &&
                              v->name_length > first.size() &&
                              netsnmp_oid_is_subtree(first.data(), first.size(), v->name, v->name_length) == 0;
        if (!in_table) {
            snmp_free_pdu(response);
            return rows;
        }
        std::size_t i = 0;
        for (; v != nullptr && i < names.size(); v = v->next_variable, ++i) {
            names[i].assign(v->name, v->name + v->name_length);
            std::uint64_t h = *checksum;
            if (v->type == ASN_OCTET_STR) {
                for (size_t k = 0; k < v->val_len; ++k) h = (h ^ v->val.string[k]) * 1099511628211ull;
            } else if (v->val.integer != nullptr) {
                h = (h ^ static_cast<std::uint64_t>(*v->val.integer)) * 1099511628211ull;
            }
            *checksum = h;
        }
        snmp_free_pdu(response);
    }
    return -1;
}

void* netsnmp_open(bool v3) {
    netsnmp_session s;
    snmp_sess_init(&s);
    s.peername = const_cast<char*>(kPeer);
    s.timeout = kTimeoutMs * 1000L;
    s.retries = kRetries;
    static oid sha[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 3};
    static oid aes[] = {1, 3, 6, 1, 6, 3, 10, 1, 2, 4};
    const V3User& u = v3_test_user(kV3User);
    if (!v3) {
        s.version = SNMP_VERSION_1;
        s.community = reinterpret_cast<u_char*>(const_cast<char*>("public"));
        s.community_len = 6;
    } else {
        s.version = SNMP_VERSION_3;
        s.securityName = const_cast<char*>(u.name.c_str());
        s.securityNameLen = u.name.size();
        s.securityLevel = SNMP_SEC_LEVEL_AUTHPRIV;
        s.securityAuthProto = sha;
        s.securityAuthProtoLen = OID_LENGTH(sha);
        s.securityAuthKeyLen = USM_AUTH_KU_LEN;
        s.securityPrivProto = aes;
        s.securityPrivProtoLen = OID_LENGTH(aes);
        s.securityPrivKeyLen = USM_PRIV_KU_LEN;
        if (generate_Ku(sha, OID_LENGTH(sha), reinterpret_cast<const u_char*>(u.auth_pass.data()),
                        u.auth_pass.size(), s.securityAuthKey, &s.securityAuthKeyLen) != SNMPERR_SUCCESS ||
            generate_Ku(sha, OID_LENGTH(sha), reinterpret_cast<const u_char*>(u.priv_pass.data()),
                        u.priv_pass.size(), s.securityPrivKey, &s.securityPrivKeyLen) != SNMPERR_SUCCESS)
            return nullptr;
    }
    return snmp_sess_open(&s);  // SNMPv3: probes the engine once, here
}

// What the parent asks the worker, and the answer.
enum JobKind : int { kJobV1Walk, kJobV3Op, kJobV1Op, kJobV1Exchange, kJobScript, kJobV1Script, kJobV3Script, kJobV3FreshScript, kJobQuit };
struct Job {
    int kind;
    int count;
};
struct Result {
    double wall_ms = 0;
    double cpu_ms = 0;
    long items = 0;  // rows walked, operations or exchanges done; -1 on failure
};

// Net-SNMP without configuration files, persistent state or MIB files.
void netsnmp_init() {
    ::setenv("MIBS", "", 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
    netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_PERSISTENT_DIR, "/dev/null");
    snmp_disable_log();
    init_snmp("zil-bench");
}

// One request of a recorded exchange sequence: its PDU type and names.
struct ScriptStep {
    int command = 0;
    std::vector<std::vector<oid>> names;
};

// Moves exactly `size` bytes through the pipe with `io` (read or write);
// false when the pipe ends or fails first.
template <class Byte, class Io>
bool transfer_all(int fd, Byte* data, std::size_t size, Io io) {
    while (size > 0) {
        const ssize_t done = io(fd, data, size);
        if (done <= 0) return false;
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

bool read_all(int fd, void* data, std::size_t size) {
    return transfer_all(fd, static_cast<char*>(data), size, ::read);
}

bool write_all(int fd, const void* data, std::size_t size) {
    return transfer_all(fd, static_cast<const char*>(data), size, ::write);
}

// The requests of `count` captured SNMPv1 datagrams, read from the pipe; a
// datagram sent again (the same request id) is one request. Empty when one
// does not parse.
std::vector<ScriptStep> read_script(int in, int count) {
    std::vector<ScriptStep> steps;
    long last_id = -1;
    bool bad = false;
    for (int i = 0; i < count; ++i) {
        std::uint32_t size = 0;
        if (!read_all(in, &size, sizeof size)) return {};
        std::vector<u_char> bytes(size);
        if (!read_all(in, bytes.data(), size)) return {};
        netsnmp_session parse_session;
        std::memset(&parse_session, 0, sizeof parse_session);
        parse_session.version = SNMP_DEFAULT_VERSION;
        netsnmp_pdu* pdu = snmp_pdu_create(0);
        if (snmp_parse(nullptr, &parse_session, pdu, bytes.data(), bytes.size()) != 0) {
            bad = true;
        } else if (pdu->reqid != last_id) {
            last_id = pdu->reqid;
            ScriptStep step;
            step.command = pdu->command;
            for (const netsnmp_variable_list* v = pdu->variables; v != nullptr; v = v->next_variable)
                step.names.emplace_back(v->name, v->name + v->name_length);
            steps.push_back(std::move(step));
        }
        snmp_free_pdu(pdu);
    }
    return bad ? std::vector<ScriptStep>{} : steps;
}

// The recorded requests again, each with NULL values, every value of every
// reply read into the checksum. Exchanges done, or -1.
long replay(void* session, const std::vector<ScriptStep>& steps, std::uint64_t* checksum) {
    long done = 0;
    for (const ScriptStep& step : steps) {
        netsnmp_pdu* request = snmp_pdu_create(step.command);
        for (const auto& n : step.names) snmp_add_null_var(request, n.data(), n.size());
        netsnmp_pdu* response = nullptr;
        if (snmp_sess_synch_response(session, request, &response) != STAT_SUCCESS || response == nullptr) {
            if (response) snmp_free_pdu(response);
            return -1;
        }
        for (const netsnmp_variable_list* v = response->variables; v != nullptr; v = v->next_variable) {
            std::uint64_t h = *checksum;
            for (size_t k = 0; k < v->name_length; ++k) h = (h ^ v->name[k]) * 1099511628211ull;
            if (v->type == ASN_OCTET_STR || v->type == ASN_IPADDRESS || v->type == ASN_OPAQUE) {
                for (size_t k = 0; k < v->val_len; ++k) h = (h ^ v->val.string[k]) * 1099511628211ull;
            } else if (v->type == ASN_OBJECT_ID) {
                for (size_t k = 0; k < v->val_len / sizeof(oid); ++k)
                    h = (h ^ v->val.objid[k]) * 1099511628211ull;
            } else if (v->type == ASN_COUNTER64) {
                h = (h ^ v->val.counter64->high) * 1099511628211ull;
                h = (h ^ v->val.counter64->low) * 1099511628211ull;
            } else if (v->val.integer != nullptr && v->val_len > 0) {
                h = (h ^ static_cast<std::uint64_t>(*v->val.integer)) * 1099511628211ull;
            }
            *checksum = h;
        }
        snmp_free_pdu(response);
        ++done;
    }
    return done;
}

[[noreturn]] void worker_main(int in, int out) {
    netsnmp_init();
    void* v1 = nullptr;
    void* v3 = nullptr;
    const std::vector<std::string> supplies(std::begin(kSupplyColumns), std::end(kSupplyColumns));
    const std::vector<std::string> printer(std::begin(kPrinterColumns), std::end(kPrinterColumns));
    std::uint64_t checksum = 0;
    std::vector<ScriptStep> script;
    Job job{};
    while (::read(in, &job, sizeof job) == sizeof job && job.kind != kJobQuit) {
        Result r;
        if (job.kind == kJobScript) {
            script = read_script(in, job.count);
            r.items = script.empty() ? -1 : static_cast<long>(script.size());
            if (::write(out, &r, sizeof r) != sizeof r) break;
            continue;
        }
        if (job.kind == kJobV3FreshScript) {
            // A session of its own for the read: keys made and the engine
            // probed in the timed part, as a new handle does.
            const double cpu = cpu_ms();
            const auto start = Clock::now();
            void* fresh = netsnmp_open(true);
            r.items = fresh != nullptr ? replay(fresh, script, &checksum) : -1;
            if (fresh != nullptr) snmp_sess_close(fresh);
            r.wall_ms = ms_between(start, Clock::now());
            r.cpu_ms = cpu_ms() - cpu;
            if (::write(out, &r, sizeof r) != sizeof r) break;
            continue;
        }
        const bool over_v3 = job.kind == kJobV3Op || job.kind == kJobV3Script;
        void*& session = over_v3 ? v3 : v1;
        if (session == nullptr) session = netsnmp_open(over_v3);
        if (session == nullptr) {
            r.items = -1;
        } else {
            const double cpu = cpu_ms();
            const auto start = Clock::now();
            if (job.kind == kJobV1Walk) {
                r.items = netsnmp_walk(session, supplies, &checksum);
            } else if (job.kind == kJobV1Script || job.kind == kJobV3Script) {
                r.items = replay(session, script, &checksum);
            } else {
                const std::vector<oid> status_column = arcs_of(kPrinterColumns[0]);
                for (int i = 0; i < job.count && r.items >= 0; ++i) {
                    if (job.kind == kJobV1Exchange) {
                        // One exchange: a GetNext of one column, not a walk.
                        netsnmp_pdu* request = snmp_pdu_create(SNMP_MSG_GETNEXT);
                        snmp_add_null_var(request, status_column.data(), status_column.size());
                        netsnmp_pdu* response = nullptr;
                        const int st = snmp_sess_synch_response(session, request, &response);
                        if (response) snmp_free_pdu(response);
                        r.items = st == STAT_SUCCESS ? r.items + 1 : -1;
                    } else {
                        r.items = netsnmp_walk(session, printer, &checksum) == 1 ? r.items + 1 : -1;
                    }
                }
            }
            r.wall_ms = ms_between(start, Clock::now());
            r.cpu_ms = cpu_ms() - cpu;
        }
        if (::write(out, &r, sizeof r) != sizeof r) break;
    }
    if (v1) snmp_sess_close(v1);
    if (v3) snmp_sess_close(v3);
    if (checksum != 0)
        std::printf("  (Net-SNMP side: checksum of the values read %016llx)\n", static_cast<unsigned long long>(checksum));
    std::fflush(stdout);
    ::_exit(0);
}

// The forked worker; made while the calling thread is in the agent's
// namespace, so its sockets are made there too.
class Worker {
public:
    Worker() {
        int to[2], from[2];
        if (::pipe(to) != 0 || ::pipe(from) != 0) return;
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(to[1]);
            ::close(from[0]);
            worker_main(to[0], from[1]);
        }
        ::close(to[0]);
        ::close(from[1]);
        to_ = to[1];
        from_ = from[0];
    }
    ~Worker() {
        if (pid_ <= 0) return;
        const Job quit{kJobQuit, 0};
        (void)!::write(to_, &quit, sizeof quit);
        ::close(to_);
        ::close(from_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    bool ok() const { return pid_ > 0; }

    // Hands the worker the captured request datagrams; the requests it made
    // of them, or -1.
    long load_script(const std::vector<std::vector<std::uint8_t>>& datagrams) {
        const Job job{kJobScript, static_cast<int>(datagrams.size())};
        if (!write_all(to_, &job, sizeof job)) return -1;
        for (const auto& d : datagrams) {
            const auto size = static_cast<std::uint32_t>(d.size());
            if (!write_all(to_, &size, sizeof size) || !write_all(to_, d.data(), d.size())) return -1;
        }
        Result r;
        pollfd p{from_, POLLIN, 0};
        if (::poll(&p, 1, 60000) != 1 || !read_all(from_, &r, sizeof r)) return -1;
        return r.items;
    }

    // Bounded: the worker's requests have their own time-outs.
    Result run(JobKind kind, int count) {
        Result r;
        r.items = -1;
        const Job job{kind, count};
        if (::write(to_, &job, sizeof job) != sizeof job) return r;
        pollfd p{from_, POLLIN, 0};
        if (::poll(&p, 1, 600000) != 1 || ::read(from_, &r, sizeof r) != sizeof r) r.items = -1;
        return r;
    }

private:
    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
};

// ---- set-up shared by the modes -------------------------------------------------

struct Setup {
    Netns ns{"bench"};
    std::unique_ptr<BenchSnmpd> agent;
    bool ok = false;

    // `pin`: snmpd and the clients on one CPU (the benchmarks of threads
    // running side by side leave placement free).
    explicit Setup(const std::vector<std::string>& config, const std::vector<std::string>& more = {},
                   bool pin_cpu = true) {
        if (!ns.ok()) {
            std::fprintf(stderr, "%s\n", ns.error().c_str());
            return;
        }
        // snmpd and both clients on one CPU: each side then meets the agent
        // the same way. With free placement the figures of a run depended on
        // which client happened to share snmpd's CPU (a wake-up across CPUs
        // costs the client some 50 us of CPU time per exchange here).
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        int cpu = -1;
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
            for (int c = 0; c < CPU_SETSIZE && cpu < 0; ++c) {
                if (CPU_ISSET(c, &allowed)) cpu = c;
            }
        }
        const bool pin = pin_cpu && cpu >= 0;
        if (pin) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            sched_setaffinity(0, sizeof one, &one);  // snmpd and the worker inherit it
        }
        const auto start = Clock::now();
        agent = std::make_unique<BenchSnmpd>(ns.name(), config, more);
        if (!agent->ok()) {
            std::fprintf(stderr, "%s\n", agent->error().c_str());
            return;
        }
        std::printf("snmpd in namespace %s on %s:161 (%zu override lines, started in %.1f s)", ns.name().c_str(),
                    kPrinter, config.size(), ms_between(start, Clock::now()) / 1000);
        if (pin) std::printf("; snmpd and the clients on CPU %d", cpu);
        std::printf("\n");
        ok = true;
    }
};

// ---- the modes ----------------------------------------------------------------

int walk_v1(int rows, int rounds) {
    Setup setup(table_config(rows));
    if (!setup.ok) return 1;
    NetnsScope inside(setup.ns.name());
    Worker worker;
    if (!worker.ok()) return 1;
    CZilHandle* h = open_printer(false);
    if (h == nullptr) return 1;
    TwoSides t;
    for (int round = -1; round < rounds; ++round) {  // round -1 warms both up
        const double cpu = cpu_ms();
        const auto start = Clock::now();
        int32_t n = 0;
        const int32_t rc = ZilGetNumberOfTonerInfo(h, &n);
        const double wall = ms_between(start, Clock::now());
        const double used = cpu_ms() - cpu;
        if (rc != 0 || n != rows) return std::fprintf(stderr, "ZilGetNumberOfTonerInfo: %d, %d rows\n", rc, n), 1;
        const Result r = worker.run(kJobV1Walk, 0);
        if (r.items != rows) return std::fprintf(stderr, "Net-SNMP walk: %ld rows\n", r.items), 1;
        if (round >= 0) t.add(wall, used, r.wall_ms, r.cpu_ms, 1000.0 / rows);  // us per row
    }
    ZilUnInit(h);
    std::printf("SNMPv1 walk, %d rows x 5 columns (one GetNext per row), %d interleaved rounds:\n", rows, rounds);
    t.print("ZilGetNumberOfTonerInfo", "Net-SNMP GetNext loop", "row", "us");
    return 0;
}

// `v3`: over SNMPv3 (user kV3User), else SNMPv1; the Net-SNMP side a reused
// session of the same version.
int op_api(bool v3, int ops, int rounds) {
    Setup setup(table_config(1));
    if (!setup.ok) return 1;
    NetnsScope inside(setup.ns.name());
    Worker worker;
    if (!worker.ok()) return 1;
    CZilHandle* h = open_printer(v3);
    if (h == nullptr) return 1;
    TwoSides t;
    for (int round = -1; round < rounds; ++round) {
        const int n = round < 0 ? 3 : ops;
        const double cpu = cpu_ms();
        const auto start = Clock::now();
        for (int i = 0; i < n; ++i) {
            ZilPrinterInfo info{};
            const int32_t rc = ZilGetPrinterInfo(h, &info);
            if (rc != 0 || info.printer_status != 3)
                return std::fprintf(stderr, "ZilGetPrinterInfo: %d, status %d\n", rc, info.printer_status), 1;
        }
        const double wall = ms_between(start, Clock::now());
        const double used = cpu_ms() - cpu;
        const Result r = worker.run(v3 ? kJobV3Op : kJobV1Op, n);
        if (r.items != n) return std::fprintf(stderr, "Net-SNMP op failed\n"), 1;
        if (round >= 0) t.add(wall, used, r.wall_ms, r.cpu_ms, 1.0 / n);  // ms per op
    }
    ZilUnInit(h);
    if (v3) {
        std::printf("SNMPv3 op (user %s, SHA/AES): ", kV3User);
    } else {
        std::printf("SNMPv1 op: ");
    }
    std::printf("GetNext of the 2 printer columns, a 1-row table (2 exchanges);\n"
                "%d ops per side per round, %d interleaved rounds:\n",
                ops, rounds);
    t.print("ZilGetPrinterInfo", "reused Net-SNMP session", "op", "ms");
    return 0;
}

int walk_v3(int rows, int rounds) {
    Setup setup(table_config(rows));
    if (!setup.ok) return 1;
    NetnsScope inside(setup.ns.name());
    CZilHandle* h = open_printer(true);
    if (h == nullptr) return 1;
    const V3User& u = v3_test_user(kV3User);
    std::vector<double> ours, tool;
    for (int round = 0; round < rounds; ++round) {
        auto start = Clock::now();
        int32_t n = 0;
        const int32_t rc = ZilGetNumberOfTonerInfo(h, &n);
        ours.push_back(ms_between(start, Clock::now()));
        if (rc != 0 || n != rows) return std::fprintf(stderr, "ZilGetNumberOfTonerInfo: %d, %d rows\n", rc, n), 1;
        start = Clock::now();
        for (const char* column : kSupplyColumns) {
            const CommandResult r =
                run_command({"snmpwalk", "-v3", "-l", "authPriv", "-u", u.name, "-a", "SHA", "-A", u.auth_pass, "-x",
                             "AES", "-X", u.priv_pass, "-On", "-t", "2", "-r", "1", kPrinter, column},
                            300000, setup.ns.name());
            const long lines = std::count(r.output.begin(), r.output.end(), '\n');
            if (r.exit_code != 0 || lines != rows)
                return std::fprintf(stderr, "snmpwalk %s: exit %d, %ld lines\n", column, r.exit_code, lines), 1;
        }
        tool.push_back(ms_between(start, Clock::now()));
    }
    ZilUnInit(h);
    std::printf("SNMPv3 walk (user %s, SHA/AES), %d rows x 5 columns, %d interleaved rounds:\n", kV3User, rows,
                rounds);
    side_line("ZilGetNumberOfTonerInfo, wall per walk", ours, "ms");
    side_line("snmpwalk -v3 of the 5 columns, 5 processes", tool, "ms");
    ratio_line("wall (ours / snmpwalk)", ours, tool);
    return 0;
}

// A datagram to an echo thread and back: what any exchange costs at least.
std::vector<double> udp_floor(int n, int rounds, const std::function<void(std::vector<double>&)>& between) {
    std::vector<double> times;
    const int echo = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int client = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(echo, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(echo, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return times;
    const int total = n * rounds;
    std::thread echo_thread([echo, total] {
        char buf[1500];
        for (int i = 0; i < total; ++i) {
            pollfd p{echo, POLLIN, 0};
            if (::poll(&p, 1, 2000) != 1) return;
            sockaddr_in from{};
            socklen_t flen = sizeof from;
            const ssize_t got = ::recvfrom(echo, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &flen);
            if (got > 0) ::sendto(echo, buf, got, 0, reinterpret_cast<sockaddr*>(&from), flen);
        }
    });
    ::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a);
    char buf[1500] = {};
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        for (int i = 0; i < n; ++i) {
            pollfd p{client, POLLIN, 0};
            if (::send(client, buf, 120, 0) != 120 || ::poll(&p, 1, 2000) != 1 || ::recv(client, buf, sizeof buf, 0) <= 0)
                break;
        }
        times.push_back(ms_between(start, Clock::now()) * 1000 / n);
        between(times);
    }
    echo_thread.join();
    ::close(echo);
    ::close(client);
    return times;
}

int floor_mode(int n, int rounds) {
    Setup setup(table_config(1));
    if (!setup.ok) return 1;
    NetnsScope inside(setup.ns.name());
    Worker worker;
    if (!worker.ok()) return 1;
    CZilHandle* h = nullptr;
    if (ZilInit(&h) != 0) return 1;
    std::vector<double> exchange, open_times;
    bool failed = false;
    worker.run(kJobV1Exchange, 10);
    const std::vector<double> udp = udp_floor(n, rounds, [&](std::vector<double>&) {
        const Result r = worker.run(kJobV1Exchange, n);
        if (r.items != n) failed = true;
        exchange.push_back(r.wall_ms * 1000 / n);
        const auto start = Clock::now();
        for (int i = 0; i < n / 4; ++i) {
            if (ZilInitDevice(h, kPrinter, ZIL_PROTOCOL_UDP, kTimeoutMs, kRetries) != 0) failed = true;
        }
        open_times.push_back(ms_between(start, Clock::now()) * 1000 / (n / 4));
    });
    ZilUnInit(h);
    if (failed || udp.size() != static_cast<std::size_t>(rounds)) return std::fprintf(stderr, "floor failed\n"), 1;
    std::printf("single exchanges, %d per side per round (ZilInitDevice: %d), %d interleaved rounds:\n", n, n / 4,
                rounds);
    side_line("loopback UDP round trip (echo thread)", udp, "us");
    side_line("Net-SNMP SNMPv1 GetNext exchange with snmpd", exchange, "us");
    side_line("ZilInitDevice (one SNMPv1 GET + open)", open_times, "us");
    ratio_line("Net-SNMP exchange / UDP floor", exchange, udp);
    ratio_line("ZilInitDevice / UDP floor", open_times, udp);
    return 0;
}

// The tool's options for SNMPv3 as `u`.
void use_v3_user(zil_tool::ToolOptions* o, const V3User& u) {
    o->v3 = true;
    o->user = u.name;
    o->level = u.level;
    o->auth = u.auth;
    o->priv = u.priv;
    o->auth_pass = u.auth_pass;
    o->priv_pass = u.priv_pass;
}

// Copies of the SNMP requests sent in the calling thread's namespace while it
// is open: a packet socket sees every datagram to port 161 on its loopback.
class RequestCapture {
public:
    RequestCapture() : fd_(::socket(AF_PACKET, SOCK_DGRAM, htons(ETH_P_IP))) {
        const int size = 32 << 20;  // a whole status read, unread until it ends
        if (fd_ >= 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size);
    }
    ~RequestCapture() {
        if (fd_ >= 0) ::close(fd_);
    }
    RequestCapture(const RequestCapture&) = delete;
    RequestCapture& operator=(const RequestCapture&) = delete;
    bool ok() const { return fd_ >= 0; }

    // The UDP payloads to port 161 seen since the last call, in order.
    std::vector<std::vector<std::uint8_t>> take() {
        std::vector<std::vector<std::uint8_t>> out;
        std::vector<std::uint8_t> buf(65536);
        for (;;) {
            sockaddr_ll from{};
            socklen_t len = sizeof from;
            const ssize_t got =
                ::recvfrom(fd_, buf.data(), buf.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
            if (got <= 0) break;
            // The loopback shows each packet twice: sent, then received.
            if (from.sll_pkttype == PACKET_OUTGOING || static_cast<std::size_t>(got) < sizeof(iphdr)) continue;
            const auto* ip = reinterpret_cast<const iphdr*>(buf.data());
            const std::size_t ihl = ip->ihl * 4u;
            if (ip->protocol != IPPROTO_UDP || static_cast<std::size_t>(got) < ihl + sizeof(udphdr)) continue;
            const auto* udp = reinterpret_cast<const udphdr*>(buf.data() + ihl);
            const std::size_t length = ntohs(udp->len);
            if (ntohs(udp->dest) != 161 || length < sizeof(udphdr) || ihl + length > static_cast<std::size_t>(got))
                continue;
            out.emplace_back(buf.begin() + ihl + sizeof(udphdr), buf.begin() + ihl + length);
        }
        return out;
    }

private:
    int fd_;
};

// The tool's status read against a reused Net-SNMP session making the same
// requests: one read over SNMPv1 is captured off the loopback and the worker
// sends its requests again, in order, over SNMPv1 and over SNMPv3.
int status_mode(int rounds, bool show) {
    Setup setup(printer_config());
    if (!setup.ok) return 1;
    NetnsScope inside(setup.ns.name());
    Worker worker;
    if (!worker.ok()) return 1;
    const V3User& u = v3_test_user(kV3User);
    auto options = [&](bool v3) {
        zil_tool::ToolOptions o;
        o.command = zil_tool::Command::Status;
        o.operands = {kPrinter};
        o.timeout_ms = kTimeoutMs;
        o.retries = kRetries;
        if (v3) use_v3_user(&o, u);
        return o;
    };
    std::size_t printed = 0;
    // Wall and CPU of one read; false when it fails.
    auto run = [&](bool v3, bool first, double* wall, double* cpu) {
        std::ostringstream out, err;
        const double cpu_before = cpu_ms();
        const auto start = Clock::now();
        const int rc = zil_tool::run_device_command(options(v3), out, err);
        *wall = ms_between(start, Clock::now());
        *cpu = cpu_ms() - cpu_before;
        printed = out.str().size();
        if (show && first) std::printf("--- %s report:\n%s---\n", v3 ? "SNMPv3" : "SNMPv1", out.str().c_str());
        if (rc != 0) std::fprintf(stderr, "zil status (%s): exit %d\n%s", v3 ? "SNMPv3" : "SNMPv1", rc, err.str().c_str());
        return rc == 0;
    };
    double wall = 0, cpu = 0;
    std::vector<std::vector<std::uint8_t>> v1_requests;
    std::size_t v3_datagrams = 0;
    {
        RequestCapture capture;  // closed before the timed rounds
        if (!capture.ok()) return std::fprintf(stderr, "packet socket: %s\n", std::strerror(errno)), 1;
        if (!run(false, true, &wall, &cpu)) return 1;
        v1_requests = capture.take();
        if (!run(true, true, &wall, &cpu)) return 1;
        v3_datagrams = capture.take().size();
    }
    const long steps = worker.load_script(v1_requests);
    if (steps <= 0) return std::fprintf(stderr, "the captured requests do not parse\n"), 1;
    // The sessions open (SNMPv3: its engine probe) outside the rounds.
    if (worker.run(kJobV1Script, 1).items != steps || worker.run(kJobV3Script, 1).items != steps)
        return std::fprintf(stderr, "Net-SNMP replay failed\n"), 1;
    TwoSides v1, v3, v3_fresh;
    for (int round = 0; round < rounds; ++round) {
        for (const bool over_v3 : {false, true}) {
            if (!run(over_v3, false, &wall, &cpu)) return 1;
            const Result r = worker.run(over_v3 ? kJobV3Script : kJobV1Script, 1);
            if (r.items != steps) return std::fprintf(stderr, "Net-SNMP replay: %ld of %ld\n", r.items, steps), 1;
            (over_v3 ? v3 : v1).add(wall, cpu, r.wall_ms, r.cpu_ms, 1.0);
            if (!over_v3) continue;
            const Result f = worker.run(kJobV3FreshScript, 1);
            if (f.items != steps) return std::fprintf(stderr, "Net-SNMP replay: %ld of %ld\n", f.items, steps), 1;
            v3_fresh.add(wall, cpu, f.wall_ms, f.cpu_ms, 1.0);
        }
    }
    std::printf("zil status (open, printer, 6 tables, options) of the simulated printer's data, %zu bytes of report;\n"
                "one read sends %ld SNMPv1 requests (%zu datagrams; SNMPv3: %zu datagrams), which the reused\n"
                "Net-SNMP sessions send again; %d interleaved rounds:\n",
                printed, steps, v1_requests.size(), v3_datagrams, rounds);
    v1.print("SNMPv1, zil status", "SNMPv1, Net-SNMP session", "read", "ms");
    v3.print("SNMPv3, zil status", "SNMPv3, Net-SNMP session", "read", "ms");
    v3_fresh.print("SNMPv3, zil status", "SNMPv3, Net-SNMP session opened for the read", "read", "ms");
    ratio_line("wall, SNMPv3 / SNMPv1 (ours)", v3.ours_wall, v1.ours_wall);
    return 0;
}


// ---- operations at the session layer -----------------------------------------

// What an API call of one exchange does below the device layer: a dispatcher,
// a target and a PDU made, one GET of sysObjectID, all released again.
// `sockets`: the handle's socket holder, or null (a socket per dispatcher).
bool v1_operation(CLusSocketHolder* sockets) {
    std::int32_t status = 0;
    luc::Owned<SessionDispatcher> dispatcher(create_session_dispatcher(&status, nullptr, sockets));
    ILusCommunityTarget* community = lus_create_community_target();
    if (dispatcher == nullptr || community == nullptr) return false;
    luc::Owned<ILusSnmpTarget> target(community->as_target());
    community->set_community("public");
    target->set_version(ILusSnmpTarget::VERSION_1);
    target->set_timeout(kTimeoutMs);
    target->set_retries(kRetries);
    target->set_max_message_size(1400);
    luc::Owned<ILucNetworkAddress> peer(luc_create_network_address_from_text(kPrinter, 161));
    if (peer == nullptr || target->set_address(peer.get()) != 0) return false;
    luc::Owned<ILusPdu> pdu(lus_create_pdu());
    if (pdu == nullptr) return false;
    pdu->set_type(ILusPdu::PDU_GET);
    pdu->add(lus_create_oid_text("1.3.6.1.2.1.1.2.0"), nullptr);
    return dispatcher->send_sync(pdu.get(), target.get()) == 0 &&
           pdu->get_varbind_list()->at(0)->get_value()->get_syntax() == ILusValue::SYNTAX_OID;
}

int op_v1(int ops, int rounds) {
    Setup setup(table_config(1));
    if (!setup.ok) return 1;
    NetnsScope inside(setup.ns.name());
    Worker worker;
    if (!worker.ok()) return 1;
    std::unique_ptr<CLusSocketHolder> holder(lus_create_socket_holder());
    // Both of ours against the same Net-SNMP round.
    TwoSides kept, own;
    for (int round = -1; round < rounds; ++round) {
        double wall[2] = {}, used[2] = {};
        for (int side = 0; side < 2; ++side) {
            const double cpu = cpu_ms();
            const auto start = Clock::now();
            for (int i = 0; i < ops; ++i) {
                if (!v1_operation(side == 0 ? holder.get() : nullptr))
                    return std::fprintf(stderr, "SNMPv1 operation failed\n"), 1;
            }
            wall[side] = ms_between(start, Clock::now());
            used[side] = cpu_ms() - cpu;
        }
        const Result r = worker.run(kJobV1Exchange, ops);
        if (r.items != ops) return std::fprintf(stderr, "Net-SNMP exchange failed\n"), 1;
        if (round < 0) continue;
        kept.add(wall[0], used[0], r.wall_ms, r.cpu_ms, 1000.0 / ops);  // us per operation
        own.add(wall[1], used[1], r.wall_ms, r.cpu_ms, 1000.0 / ops);
    }
    std::printf("one-exchange SNMPv1 operation (a dispatcher, one GET), %d per side per round, %d interleaved rounds:\n",
                ops, rounds);
    kept.print("ours, the handle's socket kept", "reused Net-SNMP session", "op", "us");
    own.print("ours, a socket per operation", "reused Net-SNMP session", "op", "us");
    return 0;
}

// A UDP port 161 that takes datagrams and never answers, in the calling
// thread's namespace.
class SilentPort {
public:
    explicit SilentPort(const char* address) : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(161);
        ok_ = fd_ >= 0 && ::inet_pton(AF_INET, address, &a.sin_addr) == 1 &&
              ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~SilentPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return ok_; }
    // Waits up to `ms` for a datagram, then reads away all that came.
    bool drain(int ms) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, ms) != 1) return false;
        char buf[2048];
        while (::recv(fd_, buf, sizeof buf, MSG_DONTWAIT) > 0) {
        }
        return true;
    }

private:
    int fd_;
    bool ok_ = false;
};

int pair_v3(int ops, int rounds) {
    constexpr char kSilent[] = "127.0.0.3";
    constexpr int32_t kSilentTimeoutMs = 3000;
    Setup setup(table_config(1));
    if (!setup.ok) return 1;
    NetnsScope inside(setup.ns.name());
    SilentPort silent(kSilent);
    if (!silent.ok()) return std::fprintf(stderr, "silent port: %s\n", std::strerror(errno)), 1;
    // Open the answering printer, read its printer info `ops` times, close:
    // the wall time, or -1.
    auto reads = [&]() -> double {
        const auto start = Clock::now();
        CZilHandle* h = open_printer(true);
        if (h == nullptr) return -1;
        for (int i = 0; i < ops; ++i) {
            ZilPrinterInfo info{};
            if (ZilGetPrinterInfo(h, &info) != 0 || info.printer_status != 3) {
                ZilUnInit(h);
                return -1;
            }
        }
        ZilUnInit(h);
        return ms_between(start, Clock::now());
    };
    if (reads() < 0) return 1;  // warm-up
    std::vector<double> alone, beside, waited;
    for (int round = 0; round < rounds; ++round) {
        const double a = reads();
        if (a < 0) return 1;
        alone.push_back(a);
        int32_t silent_rc = 0;
        double silent_ms = 0;
        std::thread waiting([&] {
            const ZilUsmParameters usm = usm_of(v3_test_user(kV3User));
            const auto start = Clock::now();
            CZilHandle* h = nullptr;
            if (ZilInit(&h) != 0) return;
            silent_rc = ZilInitDeviceEx(h, kSilent, ZIL_PROTOCOL_UDP, ZIL_SNMP_V3, &usm, kSilentTimeoutMs, 0);
            ZilUnInit(h);
            silent_ms = ms_between(start, Clock::now());
        });
        // Timed from the moment the other thread waits on the silent printer.
        const bool probing = silent.drain(kSilentTimeoutMs);
        const double b = probing ? reads() : -1;
        waiting.join();
        if (b < 0 || silent_rc != ZIL_E_TIMEOUT)
            return std::fprintf(stderr, "side by side: reads %.1f ms, silent printer %d\n", b, silent_rc), 1;
        beside.push_back(b);
        waited.push_back(silent_ms);
    }
    std::printf("SNMPv3 (user %s): open the printer and read its printer info %d times, alone and while another\n"
                "thread waits on a silent printer (time-out %d ms, no retry); %d interleaved rounds:\n",
                kV3User, ops, kSilentTimeoutMs, rounds);
    side_line("alone, wall", alone, "ms");
    side_line("beside the silent printer's wait, wall", beside, "ms");
    side_line("the silent printer's call, wall", waited, "ms");
    ratio_line("beside / alone", beside, alone);
    return 0;
}

int threads_v3(int requests, int rounds) {
    constexpr int kThreads = 4;
    constexpr int kDelayMs = 5;
    std::vector<std::unique_ptr<ScriptedAgent>> agents;
    for (int i = 0; i < kThreads; ++i) {
        ScriptedAgent::Options o;
        o.behaviour = "v3-clock";
        o.delay_ms = kDelayMs;
        agents.push_back(std::make_unique<ScriptedAgent>(o));
        if (!agents.back()->ok()) return std::fprintf(stderr, "%s\n", agents.back()->error().c_str()), 1;
    }
    // What a handle keeps: its engine cache and its socket.
    struct Handle {
        std::unique_ptr<CLusV3Cache> cache{lus_create_v3_cache()};
        std::unique_ptr<CLusSocketHolder> sockets{lus_create_socket_holder()};
        luc::Owned<ILusSession> session{lus_create_v3_request_session(nullptr, cache.get(), sockets.get())};
    };
    std::vector<Handle> handles(kThreads);
    const V3User& user = v3_test_user("authsha");
    // `requests` GETs of sysObjectID from printer i; false on a failure.
    auto run = [&](int i) {
        for (int r = 0; r < requests; ++r) {
            ILusV3Target* v3 = lus_create_v3_target();
            luc::Owned<ILusSnmpTarget> target(v3->as_target());
            target->set_version(ILusSnmpTarget::VERSION_3);
            target->set_timeout(kTimeoutMs);
            target->set_retries(kRetries);
            v3->set_security_name(user.name.c_str());
            v3->set_security_level(user.level);
            v3->set_auth_protocol(user.auth);
            v3->set_auth_pass_phrase(user.auth_pass.c_str());
            luc::Owned<ILucNetworkAddress> peer(luc_create_network_address_from_text("127.0.0.1", agents[i]->port()));
            target->set_address(peer.get());
            luc::Owned<ILusPdu> pdu(lus_create_pdu());
            pdu->set_type(ILusPdu::PDU_GET);
            pdu->add(lus_create_oid_text("1.3.6.1.2.1.1.2.0"), nullptr);
            if (handles[i].session->send_sync(pdu.get(), target.get()) != 0) return false;
        }
        return true;
    };
    std::vector<double> one, four;
    for (int round = -1; round < rounds; ++round) {  // round -1: every handle finds its engine
        auto start = Clock::now();
        if (!run(0)) return std::fprintf(stderr, "one thread: a request failed\n"), 1;
        const double alone = ms_between(start, Clock::now());
        std::atomic<int> failed{0};
        start = Clock::now();
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) threads.emplace_back([&, i] { failed += run(i) ? 0 : 1; });
        for (auto& t : threads) t.join();
        const double together = ms_between(start, Clock::now());
        if (failed != 0) return std::fprintf(stderr, "four threads: %d failed\n", failed.load()), 1;
        if (round < 0) continue;
        one.push_back(alone);
        four.push_back(together);
    }
    std::printf("SNMPv3 (user %s) GETs, %d per thread, to scripted agents answering %d ms after each request;\n"
                "%d interleaved rounds:\n",
                user.name.c_str(), requests, kDelayMs, rounds);
    side_line("one thread, one printer, wall", one, "ms");
    side_line("four threads, a printer each, wall", four, "ms");
    ratio_line("four threads / one thread", four, one);
    return 0;
}

int poll_v3(int rounds) {
    constexpr int kEach = 16;
    constexpr int32_t kPollTimeoutMs = 1000;
    constexpr int32_t kPollRetries = 1;
    std::vector<std::string> answering, silent;
    for (int i = 1; i <= kEach; ++i) {
        answering.push_back("127.1.0." + std::to_string(i));
        silent.push_back("127.1.1." + std::to_string(i));
    }
    Setup setup(printer_config(), answering, false);
    if (!setup.ok) return 1;
    NetnsScope inside(setup.ns.name());
    TempDir dir("zil-bench-poll-");
    std::string all;
    for (const auto& a : answering) all += a + "\n";
    for (const auto& a : silent) all += a + "\n";
    if (!dir.ok() || !write_file(dir.file("all"), all) || !write_file(dir.file("one"), silent[0] + "\n"))
        return std::fprintf(stderr, "cannot write the target lists\n"), 1;
    const V3User& u = v3_test_user(kV3User);
    // One zil poll over the list: wall time and the printers that answered.
    auto poll = [&](const std::string& list, int* answered) {
        zil_tool::ToolOptions o;
        o.command = zil_tool::Command::Poll;
        o.targets_file = dir.file(list);
        o.parallel = 32;
        o.json = true;
        o.timeout_ms = kPollTimeoutMs;
        o.retries = kPollRetries;
        use_v3_user(&o, u);
        std::ostringstream out, err;
        const auto start = Clock::now();
        zil_tool::run_poll(o, out, err);
        const double wall = ms_between(start, Clock::now());
        const std::string text = out.str();
        *answered = 0;
        for (std::size_t at = text.find("\"ok\":true"); at != std::string::npos; at = text.find("\"ok\":true", at + 1))
            ++*answered;
        return wall;
    };
    std::vector<double> fleet, one;
    int answered = 0;
    for (int round = 0; round < rounds; ++round) {
        one.push_back(poll("one", &answered));
        if (answered != 0) return std::fprintf(stderr, "the silent printer answered\n"), 1;
        fleet.push_back(poll("all", &answered));
        if (answered != kEach) return std::fprintf(stderr, "%d of %d printers answered\n", answered, kEach), 1;
    }
    std::printf("zil poll --parallel 32 --v3 (user %s) over %d printers, %d of them silent (time-out %d ms, %d\n"
                "retry: %d ms per silent printer); %d interleaved rounds:\n",
                u.name.c_str(), 2 * kEach, kEach, kPollTimeoutMs, kPollRetries,
                kPollTimeoutMs * (kPollRetries + 1), rounds);
    side_line("one silent printer, wall", one, "ms");
    side_line("the 32 printers, wall", fleet, "ms");
    ratio_line("32 printers / one silent printer", fleet, one);
    return 0;
}

// `walks` walks of a 200-row table by either side in this process, for
// `strace -c`: the agent's set-up is the same for any count, so the
// difference between two counts is what the walks cost, 201 exchanges each.
int syscalls_mode(const std::string& side, int walks) {
    constexpr int kRows = 200;
    Setup setup(table_config(kRows));
    if (!setup.ok) return 1;
    NetnsScope inside(setup.ns.name());
    int good = 0;
    if (side == "api-v1op") {
        // `walks` counts ZilGetPrinterInfo calls (two exchanges each) here.
        CZilHandle* h = open_printer(false);
        if (h == nullptr) return 1;
        for (int i = 0; i < walks; ++i) {
            ZilPrinterInfo info{};
            if (ZilGetPrinterInfo(h, &info) == 0 && info.printer_status == 3) ++good;
        }
        ZilUnInit(h);
        std::printf("%s: %d of %d operations\n", side.c_str(), good, walks);
        return good == walks ? 0 : 1;
    }
    if (side == "op-holder" || side == "op-own") {
        // `walks` counts operations here.
        std::unique_ptr<CLusSocketHolder> holder(side == "op-holder" ? lus_create_socket_holder() : nullptr);
        for (int i = 0; i < walks; ++i) good += v1_operation(holder.get()) ? 1 : 0;
        std::printf("%s: %d of %d operations\n", side.c_str(), good, walks);
        return good == walks ? 0 : 1;
    }
    if (side == "netsnmp") {
        netsnmp_init();
        void* s = netsnmp_open(false);
        std::uint64_t sum = 0;
        for (int i = 0; s != nullptr && i < walks; ++i) {
            if (netsnmp_walk(s, {std::begin(kSupplyColumns), std::end(kSupplyColumns)}, &sum) == kRows) ++good;
        }
        if (s) snmp_sess_close(s);
    } else {
        CZilHandle* h = open_printer(side == "ours-v3");
        if (h == nullptr) return 1;
        for (int i = 0; i < walks; ++i) {
            int32_t n = 0;
            if (ZilGetNumberOfTonerInfo(h, &n) == 0 && n == kRows) ++good;
        }
        ZilUnInit(h);
    }
    std::printf("%s: %d of %d walks of %d rows\n", side.c_str(), good, walks, kRows);
    return good == walks ? 0 : 1;
}

int arg(int argc, char** argv, int i, int fallback) { return argc > i ? std::atoi(argv[i]) : fallback; }

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "walk") return walk_v1(arg(argc, argv, 2, 1000), arg(argc, argv, 3, 5));
    if (what == "v3op") return op_api(true, arg(argc, argv, 2, 50), arg(argc, argv, 3, 5));
    if (what == "v1apiop") return op_api(false, arg(argc, argv, 2, 500), arg(argc, argv, 3, 5));
    if (what == "v3walk") return walk_v3(arg(argc, argv, 2, 1000), arg(argc, argv, 3, 5));
    if (what == "floor") return floor_mode(arg(argc, argv, 2, 2000), arg(argc, argv, 3, 5));
    if (what == "status") return status_mode(arg(argc, argv, 2, 5), argc > 3 && std::strcmp(argv[3], "show") == 0);
    if (what == "syscalls" && argc > 2) return syscalls_mode(argv[2], arg(argc, argv, 3, 1));
    if (what == "v1op") return op_v1(arg(argc, argv, 2, 2000), arg(argc, argv, 3, 5));
    if (what == "v3pair") return pair_v3(arg(argc, argv, 2, 10), arg(argc, argv, 3, 5));
    if (what == "v3threads") return threads_v3(arg(argc, argv, 2, 100), arg(argc, argv, 3, 5));
    if (what == "pollv3") return poll_v3(arg(argc, argv, 2, 3));
    std::fprintf(stderr,
                 "usage: %s walk [rows] [rounds] | v3op [ops] [rounds] | v3walk [rows] [rounds] | "
                 "floor [n] [rounds] | status [rounds] [show] | syscalls ours|ours-v3|netsnmp [walks] | "
                 "syscalls op-holder|op-own [ops] | v1op [ops] [rounds] | v3pair [ops] [rounds] | "
                 "v3threads [n] [rounds] | pollv3 [rounds]\n",
                 argv[0]);
    return 2;
}
