// A real Prometheus watching printers it was never told about by hand, in a
// private test network: member 0 is the monitoring host (zil discover, an
// exporter, Prometheus), member 1 a second exporter's host, members 2 to 5 one
// simulated printer each, answering broadcasts on 0.0.0.0:161.
//  - `zil discover --prometheus-sd` finds the printers by broadcast, and a
//    file_sd_configs job scrapes each of them through `zil serve`;
//  - deploy/prometheus/zil-sharded.yml spreads them over two exporters by
//    hashmod: every printer is scraped once, through the exporter of its
//    shard, and the printers' own logs show that no other exporter asked them.
#include <gtest/gtest.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/exporter_process.h"
#include "support/netns.h"
#include "support/snmpsim_agent.h"
#include "support/temp_dir.h"
#include "support/wait.h"

namespace {

using nlohmann::json;
using zil_test::CommandResult;
using zil_test::TestNetwork;
using zil_test::wait_for;

constexpr int kHost = 0;          // discovery, exporter 0, Prometheus
constexpr int kSecondHost = 1;    // exporter 1
constexpr int kFirstPrinter = 2;  // members 2..5
constexpr int kPrinters = 4;
constexpr int kPrometheusPort = 9090;
constexpr int kStartMs = 15000;
constexpr int kScrapedMs = 90000;
constexpr char kModel[] = "Lumaset X5120";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string printer_address(int i) { return TestNetwork::ipv4(kFirstPrinter + i); }

std::set<std::string> all_printers() {
    std::set<std::string> out;
    for (int i = 0; i < kPrinters; ++i) out.insert(printer_address(i));
    return out;
}

void replace_all(std::string* text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text->find(from, at)) != std::string::npos; at += to.size())
        text->replace(at, from.size(), to);
}

// GET from this thread (inside member 0); empty on any failure.
std::string get(const std::string& host, int port, const std::string& path) {
    httplib::Client client(host, port);
    client.set_connection_timeout(2);
    client.set_read_timeout(10);
    auto res = client.Get(path.c_str());
    return res && res->status == 200 ? res->body : std::string();
}

// A `zil serve` in one member of the network, ready once it logs its address.
// `config`: a module file with the module "public" the scrape jobs ask for.
bool start_exporter(zil_test::RunningExporter* exporter, const std::string& netns, const std::string& listen,
                    const std::string& config, std::string* error) {
    return exporter->start(ZIL_TOOL_PATH, netns, {"--listen", listen, "--config", config}, error, kStartMs);
}

class PrometheusFleetTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        setup_ = new zil_test::SuiteSetup;
        net_ = new TestNetwork(kFirstPrinter + kPrinters);
        if (!setup_->require(*net_, "test network")) return;
        for (int i = 0; i < kPrinters; ++i) {
            printers_[i] = new zil_test::SnmpsimAgent(
                zil_test::SnmpsimAgent::Options::in_namespace(net_->name(kFirstPrinter + i), "0.0.0.0", 161));
            if (!setup_->require(*printers_[i], "printer " + printer_address(i))) return;
        }
    }
    static void TearDownTestSuite() {
        stop_suite_network(printers_, net_);
        delete setup_;
        setup_ = nullptr;
    }

protected:
    void SetUp() override {
        ZIL_REQUIRE_NETNS(*setup_);
        ASSERT_TRUE(dir_.ok());
        modules_ = dir_.file("zil-serve.conf");
        ASSERT_TRUE(zil_test::write_file(modules_, "[public]\nversion = 1\ncommunity = public\n"));
        inside_ = std::make_unique<zil_test::NetnsScope>(net_->name(kHost));
        ASSERT_TRUE(inside_->ok()) << inside_->error();
    }
    void TearDown() override {
        if (prometheus_.running()) prometheus_.stop();
        inside_.reset();
    }

    // Broadcast discovery from the monitoring host into `path`; checks that it
    // found the four printers.
    void discover_into(const std::string& path) {
        const CommandResult r = zil_test::run_command(
            {ZIL_TOOL_PATH, "discover", "--prometheus-sd", path, "--timeout", "1500", "--retries", "0"}, 30000,
            net_->name(kHost));
        ASSERT_EQ(r.exit_code, 0) << r.output;
        ASSERT_TRUE(contains(r.output, "Found 4 printers:")) << r.output;
        ASSERT_TRUE(contains(r.output, "Wrote the 4 printers to " + path + ".\n")) << r.output;
        const json document = json::parse(zil_test::read_file(path), nullptr, false);
        ASSERT_TRUE(document.is_array()) << zil_test::read_file(path);
        ASSERT_EQ(document.size(), 1u) << document.dump();
        EXPECT_EQ(document[0]["targets"].get<std::set<std::string>>(), all_printers()) << document.dump();
        EXPECT_EQ(document[0]["labels"]["zil_model"], kModel) << document.dump();
    }

    void start_prometheus(const std::string& config) {
        std::string error;
        ASSERT_TRUE(prometheus_.start(net_->name(kHost), dir_.path(),
                                      "global: {scrape_interval: 1s, scrape_timeout: 1s}\n" + config, kPrometheusPort,
                                      &error))
            << error;
    }

    // The active targets of the printer jobs, by instance; waits until there
    // are `count` of them, each up with zil_up 1. Empty when that never came.
    std::map<std::string, json> wait_until_all_up(std::size_t count) {
        std::map<std::string, json> targets;
        std::string last;
        const bool up = wait_for(
            [&] {
                targets.clear();
                last = prometheus_.get("/api/v1/targets?state=active");
                const json answer = json::parse(last, nullptr, false);
                if (answer.is_discarded()) return false;
                for (const json& t : answer["data"]["activeTargets"]) {
                    if (t["scrapePool"] == "zil-exporters") continue;
                    if (t["health"] != "up") return false;
                    targets[t["labels"]["instance"].get<std::string>()] = t;
                }
                if (targets.size() != count) return false;
                const json query = json::parse(prometheus_.query("zil_up"), nullptr, false);
                if (query.is_discarded() || query["data"]["result"].size() != count) return false;
                for (const json& sample : query["data"]["result"]) {
                    if (sample["value"][1] != "1") return false;
                }
                return true;
            },
            kScrapedMs, 200);
        if (!up) {
            ADD_FAILURE() << "not every printer was scraped up with zil_up 1:\n" << last << "\n"
                          << prometheus_.log_tail();
            targets.clear();
        }
        return targets;
    }

    inline static zil_test::SuiteSetup* setup_ = nullptr;
    inline static TestNetwork* net_ = nullptr;
    inline static zil_test::SnmpsimAgent* printers_[kPrinters] = {};
    zil_test::TempDir dir_{"zil-fleet-"};
    std::unique_ptr<zil_test::NetnsScope> inside_;
    zil_test::RunningPrometheus prometheus_;
    std::string modules_;
};

TEST_F(PrometheusFleetTest, DiscoveredPrintersAreScrapedThroughFileSd) {
    const std::string sd = dir_.file("printers.json");
    discover_into(sd);
    zil_test::RunningExporter exporter;
    exporter.log_path = dir_.file("exporter.log");
    std::string error;
    ASSERT_TRUE(start_exporter(&exporter, net_->name(kHost), "127.0.0.1:9631", modules_, &error)) << error;

    start_prometheus(
        "scrape_configs:\n"
        "  - job_name: printers\n"
        "    metrics_path: /probe\n"
        "    params: {module: [public]}\n"
        "    file_sd_configs: [{files: ['" + sd + "']}]\n"
        "    relabel_configs:\n"
        "      - {source_labels: [__address__], target_label: __param_target}\n"
        "      - {source_labels: [__param_target], target_label: instance}\n"
        "      - {target_label: __address__, replacement: '127.0.0.1:9631'}\n");
    const std::map<std::string, json> targets = wait_until_all_up(kPrinters);
    ASSERT_EQ(targets.size(), static_cast<std::size_t>(kPrinters));
    for (const auto& [instance, t] : targets) {
        SCOPED_TRACE(instance);
        EXPECT_TRUE(all_printers().count(instance));
        // The labels of the file reach the series.
        EXPECT_EQ(t["labels"]["zil_model"], kModel) << t.dump();
        EXPECT_EQ(t["scrapeUrl"], "http://127.0.0.1:9631/probe?module=public&target=" + instance) << t.dump();
    }
}

// The shard hashmod gives an address: the last eight bytes of its MD5 as a
// big-endian number, modulo 2 (so the lowest bit of the last byte), worked out
// here with md5sum rather than trusted to the configuration.
int shard_of(const std::string& address) {
    const CommandResult r = zil_test::run_command({"sh", "-c", "printf %s '" + address + "' | md5sum"});
    if (r.exit_code != 0 || r.output.size() < 32) return -1;
    return std::stoi(r.output.substr(30, 2), nullptr, 16) & 1;
}

TEST_F(PrometheusFleetTest, ShardedConfigurationProbesEachPrinterThroughOneExporter) {
    const std::string sd = dir_.file("zil-printers.json");
    discover_into(sd);
    const std::string exporter_address[2] = {TestNetwork::ipv4(kHost) + ":9651",
                                             TestNetwork::ipv4(kSecondHost) + ":9652"};
    zil_test::RunningExporter exporters[2];
    for (int k = 0; k < 2; ++k) {
        exporters[k].log_path = dir_.file("exporter-" + std::to_string(k) + ".log");
        std::string error;
        ASSERT_TRUE(start_exporter(&exporters[k], net_->name(k == 0 ? kHost : kSecondHost), exporter_address[k],
                                   modules_, &error))
            << error;
    }
    std::map<std::string, int> owner;
    std::set<int> shards_used;
    for (const std::string& address : all_printers()) {
        owner[address] = shard_of(address);
        ASSERT_GE(owner[address], 0) << address;
        shards_used.insert(owner[address]);
    }
    ASSERT_EQ(shards_used.size(), 2u) << "the printers' addresses must fall in both shards";
    // What the printers have logged so far, from the other test or discovery.
    std::size_t seen[kPrinters];
    for (int i = 0; i < kPrinters; ++i) seen[i] = printers_[i]->log().size();

    // The shipped file, with this network's file and exporters.
    std::string config = zil_test::read_file(std::string(ZIL_SOURCE_DIR) + "/deploy/prometheus/zil-sharded.yml");
    ASSERT_TRUE(contains(config, "hashmod")) << config;
    replace_all(&config, "/etc/prometheus/zil-printers.json", sd);
    replace_all(&config, "zil-exporter-0.example.net:9631", exporter_address[0]);
    replace_all(&config, "zil-exporter-1.example.net:9631", exporter_address[1]);
    start_prometheus(config);

    const std::map<std::string, json> targets = wait_until_all_up(kPrinters);
    ASSERT_EQ(targets.size(), static_cast<std::size_t>(kPrinters));
    for (const auto& [instance, t] : targets) {
        SCOPED_TRACE(instance);
        const int k = owner.at(instance);
        EXPECT_EQ(t["scrapePool"], "printers-shard-" + std::to_string(k)) << t.dump();
        EXPECT_EQ(t["scrapeUrl"], "http://" + exporter_address[k] + "/probe?module=public&target=" + instance)
            << t.dump();
    }
    // Each exporter is scraped for its own series and has probed.
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(exporter_address[k]);
        const std::size_t colon = exporter_address[k].find(':');
        const std::string metrics =
            get(exporter_address[k].substr(0, colon), std::stoi(exporter_address[k].substr(colon + 1)), "/metrics");
        EXPECT_TRUE(contains(metrics, "zil_exporter_probes_total ")) << metrics;
        EXPECT_FALSE(contains(metrics, "zil_exporter_probes_total 0\n")) << metrics;
    }
    const json exporter_up = json::parse(prometheus_.query("up{job=\"zil-exporters\"} == 1"), nullptr, false);
    EXPECT_EQ(exporter_up["data"]["result"].size(), 2u) << exporter_up.dump();
    prometheus_.stop();

    // From the printers' side: each was asked by its shard's exporter, whose
    // host address is the source of the requests, and by no other.
    for (int i = 0; i < kPrinters; ++i) {
        const std::string address = printer_address(i);
        SCOPED_TRACE(address);
        const std::string log = printers_[i]->log().substr(seen[i]);
        const int k = owner.at(address);
        const std::string own = TestNetwork::ipv4(k == 0 ? kHost : kSecondHost);
        const std::string other = TestNetwork::ipv4(k == 0 ? kSecondHost : kHost);
        EXPECT_TRUE(contains(log, "source address " + own + ",")) << log.substr(0, 2000);
        EXPECT_FALSE(contains(log, "source address " + other + ",")) << log.substr(0, 2000);
    }
}

}  // namespace
