// The exporter as a process in a network namespace of this test, with two
// simulated printers (127.0.0.2 and 127.0.0.3, different toner levels):
// its pages pass promtool, a real Prometheus scrapes both printers through
// the usual relabelling, bad requests get 400 with a sentence, a full pool
// 503, a bad module file stops the start, and signals stop it cleanly.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <arpa/inet.h>

#include <httplib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/exporter_process.h"
#include "support/netns.h"
#include "support/scripted_agent.h"
#include "support/snmpsim_agent.h"
#include "support/temp_dir.h"
#include "support/wait.h"

namespace {

using zil_test::CommandResult;
using zil_test::RunningExporter;
using zil_test::wait_for;

constexpr char kExporter[] = "127.0.0.1";
constexpr int kPort = 9631;
constexpr int kWaitMs = 15000;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Second printer: the first one's data with another black toner level.
std::string second_printer_data(const std::string& path) {
    std::ifstream in(zil_test::fixture_path("printer.snmprec"));
    std::string out;
    for (std::string line; std::getline(in, line);) {
        if (line == "1.3.6.1.2.1.43.11.1.1.9.1.1|2|600") line = "1.3.6.1.2.1.43.11.1.1.9.1.1|2|300";
        out += line + "\n";
    }
    return zil_test::write_file(path, out) ? path : std::string();
}

struct Answer {
    int status = -1;
    std::string body;
    std::string content_type;
};

// One GET from this thread, which is inside the namespace.
Answer get(int port, const std::string& path, const httplib::Headers& headers = {}) {
    httplib::Client client(kExporter, port);
    client.set_connection_timeout(5);
    client.set_read_timeout(30);
    Answer a;
    if (auto res = client.Get(path.c_str(), headers)) {
        a.status = res->status;
        a.body = res->body;
        a.content_type = res->get_header_value("Content-Type");
    }
    return a;
}

class ServeRunTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        setup_ = new zil_test::SuiteSetup;
        netns_ = new zil_test::Netns("serve");
        if (!setup_->require(*netns_, "namespace")) return;
        dir_ = new zil_test::TempDir("zil-serve-");
        const std::string second = second_printer_data(dir_->file("second.snmprec"));
        first_ = new zil_test::SnmpsimAgent(
            zil_test::SnmpsimAgent::Options::in_namespace(netns_->name(), "127.0.0.2", 161));
        if (!setup_->require(*first_, "printer at 127.0.0.2")) return;
        auto options = zil_test::SnmpsimAgent::Options::in_namespace(netns_->name(), "127.0.0.3", 161);
        options.data = {{"public", second}};
        second_ = new zil_test::SnmpsimAgent(options);
        if (!setup_->require(*second_, "printer at 127.0.0.3")) return;

        // snmpsim's own SNMPv3 user; the context selects the data.
        zil_test::write_file(dir_->file("auth.txt"), "auctoritas\n");
        zil_test::write_file(dir_->file("priv.txt"), "privatus\n");
        zil_test::write_file(dir_->file("zil.conf"),
                             "[public]\nversion = 1\n"
                             "[v3]\nversion = 3\nuser = simulator\nlevel = authPriv\nauth = md5\npriv = des\n"
                             "auth_pass_file = auth.txt\npriv_pass_file = priv.txt\ncontext = public\n");
        exporter_ = new RunningExporter;
        exporter_->log_path = dir_->file("exporter.log");
        std::string error;
        if (!exporter_->start(ZIL_TOOL_PATH, netns_->name(),
                              {"--listen", std::string(kExporter) + ":" + std::to_string(kPort), "--config",
                               dir_->file("zil.conf")},
                              &error))
            setup_error_ = error;
    }
    static void TearDownTestSuite() {
        delete exporter_;
        delete first_;
        delete second_;
        delete netns_;
        delete dir_;
        delete setup_;
        exporter_ = nullptr;
        first_ = second_ = nullptr;
        netns_ = nullptr;
        dir_ = nullptr;
        setup_ = nullptr;
    }

protected:
    void SetUp() override {
        ZIL_REQUIRE_NETNS(*setup_);
        ASSERT_EQ(setup_error_, "");
        inside_ = std::make_unique<zil_test::NetnsScope>(netns_->name());
        ASSERT_TRUE(inside_->ok()) << inside_->error();
    }
    void TearDown() override { inside_.reset(); }

    // promtool's verdict on a page.
    static void expect_promtool_accepts(const std::string& page, const std::string& name) {
        const std::string path = dir_->file(name + ".txt");
        ASSERT_TRUE(zil_test::write_file(path, page));
        const CommandResult r = zil_test::run_command({"sh", "-c", "promtool check metrics < '" + path + "'"}, 30000);
        EXPECT_EQ(r.exit_code, 0) << name << ": " << r.output << "\n" << page;
    }

    inline static zil_test::SuiteSetup* setup_ = nullptr;
    inline static zil_test::Netns* netns_ = nullptr;
    inline static zil_test::TempDir* dir_ = nullptr;
    inline static zil_test::SnmpsimAgent* first_ = nullptr;
    inline static zil_test::SnmpsimAgent* second_ = nullptr;
    inline static RunningExporter* exporter_ = nullptr;
    inline static std::string setup_error_;
    std::unique_ptr<zil_test::NetnsScope> inside_;
};

TEST_F(ServeRunTest, PagesOfBothPrintersPassPromtool) {
    struct PageCase {
        const char* path;
        std::vector<std::string> present;
    };
    const std::string black = "zil_supply_level{index=\"1\",description=\"Black Toner Cartridge\",unit=\"";
    const PageCase cases[] = {
        {"/probe?target=127.0.0.2",
         {"zil_up 1\n", "# TYPE zil_supply_level gauge\n", black, "\"} 600\n", "zil_printer_status 3\n",
          "zil_printer_info{sys_name=\"", "zil_storage_size_bytes{index=\"1\"",
          "zil_printer_detected_error{condition=\"inputTrayMissing\"} 1\n", "zil_input_tray_level{index=\"1\"",
          "zil_alerts{severity=\"critical\"}", "zil_alert_info{index=\"1\"", "zil_device_status{index=\"1\"",
          "zil_output_tray_status{index=\"1\""}},
        {"/probe?target=127.0.0.3&module=public", {"zil_up 1\n", black, "\"} 300\n"}},
        {"/probe?target=127.0.0.2&module=v3", {"zil_up 1\n", black, "\"} 600\n"}},
 {"/probe?target=127.0.0.9&timeout=1",
         {"zil_up 0\n", "zil_probe_duration_seconds ", "zil_probe_error_info{reason=\"timeout\"} 1\n"}},
        {"/metrics",
         {"zil_build_info{version=\"" ZIL_PROJECT_VERSION "\",netsnmp=\"" ZIL_EXPECTED_NETSNMP_VERSION
          "\",openssl=\"" ZIL_EXPECTED_OPENSSL_VERSION "\"} 1\n",
          "zil_exporter_probes_total ", "zil_exporter_probe_duration_seconds_bucket{le=\"+Inf\"} ",
          "zil_exporter_probe_errors_total{reason=\"open\"} 1\n", "zil_exporter_workers 16\n"}},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.path);
        const Answer a = get(kPort, c.path);
        ASSERT_EQ(a.status, 200) << a.body;
        EXPECT_EQ(a.content_type, "text/plain; version=0.0.4; charset=utf-8");
        for (const std::string& s : c.present) EXPECT_TRUE(contains(a.body, s)) << s << "\n" << a.body;
        // Pass phrases never reach a page.
        EXPECT_FALSE(contains(a.body, "auctoritas") || contains(a.body, "privatus"));
        expect_promtool_accepts(a.body, std::string("page") + std::to_string(&c - cases));
    }

    const Answer index = get(kPort, "/");
    EXPECT_EQ(index.status, 200);
    EXPECT_EQ(index.content_type, "text/html; charset=utf-8");
    for (const char* s : {"<form action=\"probe\"", "name=\"target\"", "<option>public</option><option>v3</option>",
                          "href=\"metrics\""})
        EXPECT_TRUE(contains(index.body, s)) << s << "\n" << index.body;

    // The silent address is in the log with its sentence; no pass phrase is.
    const std::string log = exporter_->log();
    EXPECT_TRUE(contains(log, "zil serve: probe of 127.0.0.9 (module public): cannot open the printer at 127.0.0.9: "
                              "the device did not answer"))
        << log;
    EXPECT_FALSE(contains(log, "auctoritas") || contains(log, "privatus")) << log;
}

TEST_F(ServeRunTest, BadRequestsGetASentence) {
    struct BadCase {
        std::string path;
        httplib::Headers headers;
        int status;
        std::string sentence;
    };
    const BadCase cases[] = {
        {"/probe", {}, 400, "The target parameter is missing: ask for /probe?target=ADDRESS.\n"},
        {"/probe?target=", {}, 400, "The target parameter is missing: ask for /probe?target=ADDRESS.\n"},
        {"/probe?target=256.1.1.1", {}, 400, "Bad target: \"256.1.1.1\" is not an address: give"},
        {"/probe?target=127.0.0.2:161", {}, 400, "Bad target: \"127.0.0.2:161\" names a port"},
        {"/probe?target=127.0.0.2&module=nope", {}, 400,
         "There is no module \"nope\": the modules are public, v3.\n"},
        {"/probe?target=127.0.0.2&timeout=0", {}, 400,
         "The timeout parameter must be a number of seconds above 0 and at most 120.\n"},
        {"/probe?target=127.0.0.2&timeout=soon", {}, 400, "The timeout parameter must be a number"},
        {"/probe?target=127.0.0.2", {{"X-Prometheus-Scrape-Timeout-Seconds", "-1"}}, 400,
         "The X-Prometheus-Scrape-Timeout-Seconds header must be a number of seconds above 0.\n"},
        {"/elsewhere", {}, 404, "Not found: the pages are /, /probe and /metrics.\n"},
        // Control characters, once percent-decoded, never reach the address or module checks.
        {"/probe?target=127.0.0.40%00.evil", {}, 400,
         "The target parameter holds a control character (a NUL or another below space), which no target, module "
         "or timeout has.\n"},
        {"/probe?target=127.0.0.2&module=public%0A", {}, 400, "The module parameter holds a control character"},
        {"/probe?target=127.0.0.2&timeout=5%7F", {}, 400, "The timeout parameter holds a control character"},
        {"/probe?target=127.0.0.2&x%09y=1", {}, 400, "The x"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.path);
        const Answer a = get(kPort, c.path, c.headers);
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(a.content_type, "text/plain; charset=utf-8");
        EXPECT_EQ(a.body.rfind(c.sentence, 0), 0u) << a.body;
    }
    // Nothing broke: the next probe is answered, and the refusals are counted.
    EXPECT_TRUE(contains(get(kPort, "/probe?target=127.0.0.2").body, "zil_up 1\n"));
    const std::string metrics = get(kPort, "/metrics").body;
    EXPECT_TRUE(contains(metrics, "zil_exporter_requests_refused_total{reason=\"bad_request\"} ")) << metrics;
    EXPECT_FALSE(contains(metrics, "zil_exporter_requests_refused_total{reason=\"bad_request\"} 0\n")) << metrics;
}

// The budget, from the parameter or Prometheus' header, bounds the probe of a
// printer that does not answer; the page still comes, with zil_up 0.
TEST_F(ServeRunTest, SilentPrinterProbeEndsWithinItsBudget) {
    struct BudgetCase {
        const char* path;
        httplib::Headers headers;
        double budget;
    };
    const BudgetCase cases[] = {
        {"/probe?target=127.0.0.9&timeout=2", {}, 2},
        {"/probe?target=127.0.0.9", {{"X-Prometheus-Scrape-Timeout-Seconds", "1.5"}}, 1.5},
        {"/probe?target=127.0.0.9&timeout=30", {{"X-Prometheus-Scrape-Timeout-Seconds", "1"}}, 1},
    };
    for (const BudgetCase& c : cases) {
        SCOPED_TRACE(c.path);
        const Answer a = get(kPort, c.path, c.headers);
        ASSERT_EQ(a.status, 200);
        EXPECT_TRUE(contains(a.body, "zil_up 0\n")) << a.body;
        const std::size_t at = a.body.find("\nzil_probe_duration_seconds ");
        ASSERT_NE(at, std::string::npos) << a.body;
        const double seconds = std::stod(a.body.substr(at + 28));
        EXPECT_LT(seconds, c.budget) << a.body;
    }
}

// A printer that answers every request, but slowly: within a short budget the
// exchanges get shorter waits and the parts left are not read, so the page
// comes in time; with time enough the same printer is up.
TEST_F(ServeRunTest, SlowPrinterProbeEndsWithinItsBudget) {
    zil_test::ScriptedAgent::Options options;
    options.address = "127.0.0.4";
    options.port = 161;
    options.netns = netns_->name();
    options.delay_ms = 150;
    zil_test::ScriptedAgent slow(options);
    ASSERT_TRUE(slow.ok()) << slow.error();

    Answer a = get(kPort, "/probe?target=127.0.0.4&timeout=1.2");
    ASSERT_EQ(a.status, 200);
    EXPECT_TRUE(contains(a.body, "zil_up 0\n")) << a.body;
    std::size_t at = a.body.find("\nzil_probe_duration_seconds ");
    ASSERT_NE(at, std::string::npos) << a.body;
    EXPECT_LT(std::stod(a.body.substr(at + 28)), 1.2) << a.body;
    EXPECT_TRUE(contains(exporter_->log(), "zil serve: probe of 127.0.0.4 (module public): ")) << exporter_->log();

    a = get(kPort, "/probe?target=127.0.0.4&timeout=60");
    EXPECT_TRUE(contains(a.body, "zil_up 1\n")) << a.body << exporter_->log();
    EXPECT_TRUE(contains(a.body, "zil_printer_status 0\n")) << a.body;
}

TEST_F(ServeRunTest, FullPoolAnswers503AtOnce) {
    RunningExporter one;
    one.log_path = dir_->file("one-worker.log");
    std::string error;
    ASSERT_TRUE(one.start(ZIL_TOOL_PATH, netns_->name(), {"--listen", "127.0.0.1:9632", "--workers", "1"}, &error))
        << error;
    // One probe of a silent address holds the only worker.
    Answer slow;
    std::thread holder([&] {
        zil_test::NetnsScope inside(netns_->name());
        slow = get(9632, "/probe?target=127.0.0.9&timeout=5");
    });
    const bool busy = wait_for(
        [] { return contains(get(9632, "/metrics").body, "zil_exporter_probes_in_progress 1\n"); }, kWaitMs, 50);
    Answer refused;
    if (busy) refused = get(9632, "/probe?target=127.0.0.2");
    holder.join();
    ASSERT_TRUE(busy) << one.log();
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.body, "All 1 probe workers are busy: try again later, or start the exporter with more.\n");
    EXPECT_TRUE(contains(slow.body, "zil_up 0\n")) << slow.body;
    // The worker is free again.
    const Answer again = get(9632, "/probe?target=127.0.0.2");
    EXPECT_TRUE(contains(again.body, "zil_up 1\n")) << again.status << " " << again.body << one.log();
    const Answer metrics = get(9632, "/metrics");
    EXPECT_TRUE(contains(metrics.body, "zil_exporter_requests_refused_total{reason=\"busy\"} 1\n")) << metrics.body;
}

// Connections that send nothing wait on threads of their own: a probe is
// answered within its budget while hundreds are open, and the server closes
// them after its limit.
TEST_F(ServeRunTest, IdleConnectionsHoldNoProbeWorker) {
    rlimit files{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    const int count = static_cast<int>(std::min<rlim_t>(300, files.rlim_cur > 100 ? files.rlim_cur - 100 : 0));
    ASSERT_GE(count, 100) << "too few file descriptors for the test";
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kPort);
    ::inet_pton(AF_INET, kExporter, &to.sin_addr);
    std::vector<int> idle;
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        idle.push_back(fd);
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0) << i;
    }
    // Before the fix the probe waited some 73 s for the 300 to time out.
    const auto start = std::chrono::steady_clock::now();
    httplib::Client client(kExporter, kPort);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    const auto res = client.Get("/probe?target=127.0.0.2&timeout=5");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(res) << "no answer within 10 s with " << count << " idle connections";
    EXPECT_EQ(res->status, 200);
    EXPECT_TRUE(contains(res->body, "zil_up 1\n")) << res->body;
    EXPECT_LT(seconds, 10.0);

    // The server closes each idle connection: end of stream, within a bound.
    int closed = 0;
    for (const int fd : idle) {
        pollfd p{fd, POLLIN, 0};
        char byte = 0;
        if (::poll(&p, 1, 15000) == 1 && ::recv(fd, &byte, 1, 0) <= 0) ++closed;
        ::close(fd);
    }
    EXPECT_EQ(closed, count);
    EXPECT_TRUE(contains(get(kPort, "/probe?target=127.0.0.2").body, "zil_up 1\n"));
}

// The listening socket takes the system's backlog (net.core.somaxconn of the
// namespace), which ss shows as Send-Q of a listening socket.
TEST_F(ServeRunTest, ListenBacklogIsTheSystemsOwn) {
    const std::string somaxconn = zil_test::read_file("/proc/sys/net/core/somaxconn");
    ASSERT_FALSE(somaxconn.empty());
    const CommandResult r = zil_test::run_command(
        {"ss", "-ltnH", "sport = :" + std::to_string(kPort)}, kWaitMs, netns_->name());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    std::istringstream columns(r.output);
    std::string state, recv_q, send_q;
    columns >> state >> recv_q >> send_q;
    EXPECT_EQ(state, "LISTEN") << r.output;
    EXPECT_EQ(send_q, somaxconn.substr(0, somaxconn.find('\n'))) << r.output;
}

TEST_F(ServeRunTest, StartUpRefusals) {
    ASSERT_TRUE(zil_test::write_file(dir_->file("missing.conf"),
                                     "[v3]\nversion = 3\nlevel = auth\nauth_pass_file = nowhere.txt\n"));
    ASSERT_TRUE(zil_test::write_file(dir_->file("broken.conf"), "[a]\nversion = 1\ncommunity\n"));
    struct StartCase {
        std::vector<std::string> args;
        int exit_code;
        std::string sentence;
    };
    const StartCase cases[] = {
        {{"--listen", "127.0.0.1:9634", "--config", dir_->file("missing.conf")}, 1,
         "zil: " + dir_->file("missing.conf") + ": module v3: cannot open the pass phrase file " +
             dir_->file("nowhere.txt") + ": No such file or directory.\n"},
        {{"--listen", "127.0.0.1:9634", "--config", dir_->file("broken.conf")}, 1,
         "zil: " + dir_->file("broken.conf") + " line 3: expected KEY = VALUE, a [MODULE] line or a comment.\n"},
        {{"--listen", "127.0.0.1:9634", "--config", dir_->file("none.conf")}, 1,
         "zil: cannot read the configuration file " + dir_->file("none.conf") + ".\n"},
        {{"--listen", "127.0.0.1:" + std::to_string(kPort)}, 1,
         "zil: cannot listen on 127.0.0.1:9631: the address is not on this machine, or the port is taken or needs "
         "privileges.\n"},
        {{"--listen", "127.0.0.1"}, 2, "zil: --listen takes ADDRESS:PORT or [IPV6-ADDRESS]:PORT, not \"127.0.0.1\".\n"},
        {{"--listen", "::1:9634"}, 2, "zil: --listen takes ADDRESS:PORT or [IPV6-ADDRESS]:PORT, not \"::1:9634\".\n"},
        {{"--listen", "127.0.0.1:65536"}, 2, "zil: the port of --listen must be a number from 0 to 65535.\n"},
        {{"--workers", "0"}, 2, "zil: --workers must be a number from 1 to 1024.\n"},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.sentence);
        std::vector<std::string> argv = {ZIL_TOOL_PATH, "serve"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const CommandResult r = zil_test::run_command(argv, kWaitMs, netns_->name());
        ASSERT_FALSE(r.timed_out) << r.output;
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.output, c.sentence);
    }
}

TEST_F(ServeRunTest, SignalsStopTheServerCleanly) {
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        RunningExporter e;
        e.log_path = dir_->file("signal-" + std::to_string(sig) + ".log");
        std::string error;
        ASSERT_TRUE(e.start(ZIL_TOOL_PATH, netns_->name(), {"--listen", "[::1]:9635"}, &error)) << error;
        EXPECT_TRUE(contains(e.log(), "listening on http://[::1]:9635/ (16 workers; modules default)")) << e.log();
        ASSERT_EQ(::kill(e.process.pid(), sig), 0);
        int status = -1;
        ASSERT_TRUE(e.process.wait_exit(kWaitMs, &status)) << e.log();
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_TRUE(contains(e.log(), "zil serve: stopped\n")) << e.log();
    }
}

// A module of version 2c is taken, says at start that its requests go out
// as SNMPv1, and reads the printer.
TEST_F(ServeRunTest, Version2cModuleIsTakenWithALogLine) {
    ASSERT_TRUE(zil_test::write_file(dir_->file("v2c.conf"), "[old]\nversion = 2c\ncommunity = public\n"));
    RunningExporter e;
    e.log_path = dir_->file("v2c.log");
    std::string error;
    ASSERT_TRUE(e.start(ZIL_TOOL_PATH, netns_->name(),
                        {"--listen", std::string(kExporter) + ":9636", "--config", dir_->file("v2c.conf")}, &error))
        << error;
    EXPECT_TRUE(contains(e.log(), "zil serve: module old: version 2c: its requests go out as SNMPv1, as the "
                                  "library sends every community request\n"))
        << e.log();
    const Answer a = get(9636, "/probe?target=127.0.0.2&module=old");
    EXPECT_EQ(a.status, 200);
    EXPECT_TRUE(contains(a.body, "zil_up 1\n")) << a.body;
    ASSERT_EQ(::kill(e.process.pid(), SIGTERM), 0);
    int status = -1;
    EXPECT_TRUE(e.process.wait_exit(kWaitMs, &status)) << e.log();
}

// A real Prometheus scrapes /probe for both printers through the relabelling
// that multi-target exporters use, and its query API has both toner levels.
TEST_F(ServeRunTest, PrometheusScrapesBothPrinters) {
    const std::string config =
        "global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\n"
        "scrape_configs:\n"
        "  - job_name: printers\n"
        "    metrics_path: /probe\n"
        "    params:\n      module: [public]\n"
        "    static_configs:\n      - targets: ['127.0.0.2', '127.0.0.3']\n"
        "    relabel_configs:\n"
        "      - source_labels: [__address__]\n        target_label: __param_target\n"
        "      - source_labels: [__param_target]\n        target_label: instance\n"
        "      - target_label: __address__\n        replacement: 127.0.0.1:9631\n";
    zil_test::RunningPrometheus prometheus;
    std::string error;
    ASSERT_TRUE(prometheus.start(netns_->name(), dir_->path(), config, 9090, &error)) << error;

    auto level_of = [&](const std::string& instance) {
        return prometheus.query("zil_supply_level{index=\"1\",instance=\"" + instance + "\",job=\"printers\"}");
    };
    std::string first, second;
    const bool both = wait_for(
        [&] {
            first = level_of("127.0.0.2");
            second = level_of("127.0.0.3");
            return contains(first, "\"600\"]") && contains(second, "\"300\"]");
        },
        60000, 50);
    EXPECT_TRUE(both) << first << "\n" << second << "\n" << prometheus.log_tail();
    EXPECT_TRUE(contains(first, "\"description\":\"Black Toner Cartridge\"")) << first;
    prometheus.stop();
}

}  // namespace

// The page of the simulated printer, series by series and value by value,
// is the one in tests/fixtures/printer_probe.prom, which the Windows build's
// exporter must answer too (tests/windows/serve-test.sh); only the probe's
// duration differs from run to run.
TEST_F(ServeRunTest, ProbePageIsTheSharedFixture) {
    const Answer a = get(kPort, "/probe?target=127.0.0.2&module=public");
    ASSERT_EQ(a.status, 200) << a.body;
    std::string page;
    std::istringstream lines(a.body);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("zil_probe_duration_seconds ", 0) == 0) line = "zil_probe_duration_seconds DURATION";
        page += line + "\n";
    }
    EXPECT_EQ(page, zil_test::read_file(zil_test::fixture_path("printer_probe.prom")));
}
