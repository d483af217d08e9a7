// `zil serve --web-config`: the file's keys and its refusals, then the
// exporter over TLS with basic authentication against a simulated printer:
// curl with the test's own certificate authority, wrong and missing
// passwords, old TLS versions, plain HTTP to the TLS port, and a real
// Prometheus scraping /probe over HTTPS. Certificates and keys are made by
// `openssl` at test time, in a temporary directory.
#include <gtest/gtest.h>

#include <crypt.h>

#include <memory>
#include <string>
#include <vector>

#include "serve_tls.h"
#include "support/child_process.h"
#include "support/exporter_process.h"
#include "support/netns.h"
#include "support/snmpsim_agent.h"
#include "support/temp_dir.h"
#include "support/wait.h"

namespace {

using zil_test::CommandResult;
using zil_test::wait_for;

constexpr int kWaitMs = 15000;
constexpr int kPort = 9641;
constexpr char kUser[] = "prometheus";
constexpr char kPassword[] = "s3cret horse";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A bcrypt hash of `password` at the lowest cost, as htpasswd -B would write.
std::string bcrypt(const std::string& password) {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE] = {};
    if (crypt_gensalt_rn("$2b$", 4, nullptr, 0, setting, sizeof setting) == nullptr) return {};
    crypt_data data{};
    const char* hash = crypt_r(password.c_str(), setting, &data);
    return hash != nullptr && hash[0] == '$' ? hash : std::string();
}

// A certificate authority and a server certificate for 127.0.0.1 signed by it.
bool make_certificates(const zil_test::TempDir& dir, std::string* error) {
    const std::string d = dir.path();
    const std::vector<std::vector<std::string>> steps = {
        {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
         d + "/ca.key", "-out", d + "/ca.crt", "-days", "2", "-subj", "/CN=zil test CA"},
        {"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
         d + "/server.key", "-out", d + "/server.csr", "-subj", "/CN=127.0.0.1"},
        {"openssl", "x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.crt", "-CAkey", d + "/ca.key",
         "-CAcreateserial", "-out", d + "/server.crt", "-days", "2", "-extfile", d + "/san.ext"},
        // A second key that does not belong to the certificate.
        {"openssl", "genpkey", "-algorithm", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-out",
         d + "/other.key"},
    };
    if (!zil_test::write_file(d + "/san.ext", "subjectAltName = IP:127.0.0.1\n")) return false;
    for (const auto& argv : steps) {
        const CommandResult r = zil_test::run_command(argv, 30000);
        if (r.exit_code != 0) {
            *error = argv[1] + ": " + r.output;
            return false;
        }
    }
    return true;
}

// ------------------------------------------------------------- the file

class WebConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        ASSERT_TRUE(zil_test::write_file(dir_.file("server.crt"), "certificate\n"));
        ASSERT_TRUE(zil_test::write_file(dir_.file("server.key"), "key\n"));
        hash_ = bcrypt(kPassword);
        ASSERT_FALSE(hash_.empty());
    }
    bool parse(const std::string& text, zil_tool::WebConfig* config, std::string* error) {
        return zil_tool::parse_web_config(text, "web.yml", dir_.path(), config, error);
    }

    zil_test::TempDir dir_{"zil-web-config-"};
    std::string hash_;
};

TEST_F(WebConfigTest, KeysOfTheFile) {
    zil_tool::WebConfig config;
    std::string error;
    ASSERT_TRUE(parse("tls_server_config:\n  cert_file: server.crt\n  key_file: " + dir_.file("server.key") +
                          "\n  min_version: TLS13\nbasic_auth_users:\n  " + kUser + ": " + hash_ + "\n  other: '" +
                          hash_ + "'\n",
                      &config, &error))
        << error;
    EXPECT_TRUE(config.tls());
    // Relative paths start at the file's directory.
    EXPECT_EQ(config.cert_file, dir_.file("server.crt"));
    EXPECT_EQ(config.key_file, dir_.file("server.key"));
    EXPECT_EQ(config.min_version, 0x0304);
    EXPECT_EQ(config.users.size(), 2u);
    EXPECT_EQ(config.users[kUser], hash_);

    // An empty file, or users alone: no TLS; the default lowest version is TLS 1.2.
    ASSERT_TRUE(parse("", &config, &error)) << error;
    EXPECT_FALSE(config.tls());
    EXPECT_TRUE(config.users.empty());
    ASSERT_TRUE(parse("tls_server_config:\n  cert_file: server.crt\n  key_file: server.key\n", &config, &error));
    EXPECT_EQ(config.min_version, 0x0303);
    ASSERT_TRUE(parse(std::string("basic_auth_users:\n  ") + kUser + ": " + hash_ + "\n", &config, &error));
    EXPECT_FALSE(config.tls());

    // The second check of a match comes from what the first remembered; a
    // wrong password after it still fails, and so does the right one against
    // another hash.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(zil_tool::password_matches(hash_, kPassword));
        for (const char* wrong : {"", "s3cret", "s3cret horse ", "S3cret horse"})
            EXPECT_FALSE(zil_tool::password_matches(hash_, wrong)) << wrong;
        EXPECT_FALSE(zil_tool::password_matches(bcrypt("another"), kPassword));
    }
}

TEST_F(WebConfigTest, RefusalsNameTheFileAndTheFault) {
    struct Case {
        std::string text;
        std::string sentence;
    };
    const std::string tls = "tls_server_config:\n  cert_file: server.crt\n  key_file: server.key\n";
    const Case cases[] = {
        {"tls_server_config:\n  cert_file: server.crt\n  key_file: server.key\nhttp_server_config:\n  http2: false\n",
         "web.yml line 4: unknown key \"http_server_config\" (zil serve knows tls_server_config and "
         "basic_auth_users)"},
        {tls + "  client_auth_type: RequireAndVerifyClientCert\n",
         "web.yml line 4: tls_server_config has no key \"client_auth_type\" in zil serve (it knows cert_file, "
         "key_file and min_version)"},
        {tls + "  min_version: TLS11\n", "web.yml line 4: min_version TLS11 is below TLS12, the oldest version zil "
                                         "serve accepts"},
        {tls + "  min_version: TLS10\n", "web.yml line 4: min_version TLS10 is below TLS12"},
        {tls + "  min_version: SSL3\n", "web.yml line 4: min_version must be TLS12 or TLS13"},
        {"tls_server_config:\n  cert_file: server.crt\n",
         "web.yml line 2: tls_server_config needs both cert_file and key_file"},
        {"tls_server_config:\n  cert_file: none.crt\n  key_file: server.key\n",
         "web.yml: cannot read " + dir_.file("none.crt")},
        {"tls_server_config:\n  cert_file:\n  key_file: server.key\n", "web.yml line 2: cert_file needs a value"},
        {"basic_auth_users:\n  prometheus: plain-password\n",
         "web.yml line 2: the password of user \"prometheus\" is not a bcrypt hash"},
        {"basic_auth_users:\n  prometheus: $1$abcdefgh$0123456789012345678901\n",
         "web.yml line 2: the password of user \"prometheus\" is not a bcrypt hash"},
        {"basic_auth_users:\n  'a:b': " + hash_ + "\n",
         "web.yml line 2: a user name must be non-empty, without ':' or control characters"},
        {"basic_auth_users: [prometheus]\n", "web.yml line 1: basic_auth_users must hold USER: BCRYPT-HASH lines"},
        {"- tls_server_config\n", "web.yml line 1: expected the keys tls_server_config and basic_auth_users"},
        {"tls_server_config: {cert_file: a\n", "web.yml line 2: not valid YAML ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        zil_tool::WebConfig config;
        std::string error;
        EXPECT_FALSE(parse(c.text, &config, &error));
        EXPECT_EQ(error.rfind(c.sentence, 0), 0u) << error;
        EXPECT_FALSE(contains(error, "plain-password") || contains(error, hash_)) << error;
    }
    zil_tool::WebConfig config;
    std::string error;
    EXPECT_FALSE(zil_tool::load_web_config(dir_.file("missing.yml"), &config, &error));
    EXPECT_EQ(error, "cannot read the web configuration file " + dir_.file("missing.yml"));
}

// ------------------------------------------------------------- the server

class ServeWebTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        setup_ = new zil_test::SuiteSetup;
        netns_ = new zil_test::Netns("servweb");
        if (!setup_->require(*netns_, "namespace")) return;
        dir_ = new zil_test::TempDir("zil-serve-web-");
        printer_ = new zil_test::SnmpsimAgent(
            zil_test::SnmpsimAgent::Options::in_namespace(netns_->name(), "127.0.0.2", 161));
        if (!setup_->require(*printer_, "printer at 127.0.0.2")) return;
        std::string error;
        if (!make_certificates(*dir_, &error)) {
            setup_error_ = "openssl: " + error;
            return;
        }
        hash_ = bcrypt(kPassword);
        zil_test::write_file(dir_->file("web.yml"), "tls_server_config:\n  cert_file: server.crt\n  key_file: "
                                                    "server.key\nbasic_auth_users:\n  " +
                                                        std::string(kUser) + ": " + hash_ + "\n");
        exporter_ = new zil_test::RunningExporter;
        exporter_->log_path = dir_->file("exporter.log");
        if (!exporter_->start(ZIL_TOOL_PATH, netns_->name(),
                              {"--listen", "127.0.0.1:" + std::to_string(kPort), "--web-config", dir_->file("web.yml")},
                              &setup_error_, kWaitMs))
            return;
        if (!contains(log(), "listening on https://127.0.0.1:9641/ (16 workers; modules default; basic "
                             "authentication)"))
            setup_error_ = "the exporter did not start: " + log();
    }
    static void TearDownTestSuite() {
        delete exporter_;
        delete printer_;
        delete netns_;
        delete dir_;
        delete setup_;
        exporter_ = nullptr;
        printer_ = nullptr;
        netns_ = nullptr;
        dir_ = nullptr;
        setup_ = nullptr;
    }

protected:
    void SetUp() override {
        ZIL_REQUIRE_NETNS(*setup_);
        ASSERT_EQ(setup_error_, "");
    }

    static std::string log() { return zil_test::read_file(dir_->file("exporter.log")); }

    // curl in the namespace: the status code on its last line.
    static CommandResult curl(std::vector<std::string> args) {
        std::vector<std::string> argv = {"curl", "-sS", "--max-time", "10", "-D", "-", "-w", "\n%{http_code}\n"};
        argv.insert(argv.end(), args.begin(), args.end());
        return zil_test::run_command(argv, 20000, netns_->name());
    }

    inline static zil_test::SuiteSetup* setup_ = nullptr;
    inline static zil_test::Netns* netns_ = nullptr;
    inline static zil_test::TempDir* dir_ = nullptr;
    inline static zil_test::SnmpsimAgent* printer_ = nullptr;
    inline static zil_test::RunningExporter* exporter_ = nullptr;
    inline static std::string hash_;
    inline static std::string setup_error_;
};

TEST_F(ServeWebTest, HttpsWithThePasswordOnly) {
    const std::string url = "https://127.0.0.1:" + std::to_string(kPort);
    const std::string ca = dir_->file("ca.crt");
    const std::string good = std::string(kUser) + ":" + kPassword;
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int exit_code;
        std::string present;
    };
    const Case cases[] = {
        {"the password", {"--cacert", ca, "-u", good, url + "/probe?target=127.0.0.2"}, 0, "zil_up 1\n"},
        {"the password, /metrics", {"--cacert", ca, "-u", good, url + "/metrics"}, 0, "zil_build_info{"},
        // prometheus:s3cret horse, with the scheme in lower case as HTTP allows.
        {"the scheme in lower case",
         {"--cacert", ca, "-H", "Authorization: basic cHJvbWV0aGV1czpzM2NyZXQgaG9yc2U=", url + "/metrics"}, 0,
         "zil_build_info{"},
        {"a wrong password", {"--cacert", ca, "-u", std::string(kUser) + ":wrong", url + "/metrics"}, 0,
         "This exporter needs a user name and password.\n\n401\n"},
        {"an unknown user", {"--cacert", ca, "-u", std::string("nobody:") + kPassword, url + "/"}, 0,
         "\n401\n"},
        {"no password", {"--cacert", ca, url + "/probe?target=127.0.0.2"}, 0, "\n401\n"},
        {"a header that is not base64", {"--cacert", ca, "-H", "Authorization: Basic !!!", url + "/"}, 0,
         "\n401\n"},
        // The server's certificate is checked against the test's authority only.
        {"no authority", {"-u", good, url + "/metrics"}, 60, ""},
        {"TLS 1.1 at most", {"--cacert", ca, "-u", good, "--tlsv1.1", "--tls-max", "1.1", url + "/metrics"}, 35,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandResult r = curl(c.args);
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
        EXPECT_TRUE(contains(r.output, c.present)) << r.output;
        if (contains(c.present, "401")) {
            EXPECT_TRUE(contains(r.output, "WWW-Authenticate: Basic realm=\"zil exporter\"")) << r.output;
            EXPECT_FALSE(contains(r.output, "zil_")) << r.output;
        }
    }

    // Plain HTTP to the TLS port fails at once, and the server keeps serving.
    const CommandResult plain = curl({"-u", good, "http://127.0.0.1:" + std::to_string(kPort) + "/metrics"});
    ASSERT_FALSE(plain.timed_out);
    EXPECT_NE(plain.exit_code, 0) << plain.output;
    EXPECT_FALSE(contains(plain.output, "zil_")) << plain.output;
    const CommandResult again = curl({"--cacert", ca, "-u", good, url + "/probe?target=127.0.0.2"});
    EXPECT_TRUE(contains(again.output, "zil_up 1\n")) << again.output;

    // Neither the password nor its hash reaches the log.
    const std::string text = log();
    EXPECT_FALSE(contains(text, kPassword) || contains(text, hash_) || contains(text, "wrong")) << text;
}

TEST_F(ServeWebTest, StartUpRefusals) {
    const std::string crt = dir_->file("server.crt");
    ASSERT_TRUE(zil_test::write_file(dir_->file("unknown.yml"), "tls_server_config:\n  cert_file: server.crt\n  "
                                                                "key_file: server.key\nhttp_server_config: {}\n"));
    ASSERT_TRUE(zil_test::write_file(dir_->file("mismatch.yml"),
                                     "tls_server_config:\n  cert_file: server.crt\n  key_file: other.key\n"));
    ASSERT_TRUE(zil_test::write_file(dir_->file("swapped.yml"),
                                     "tls_server_config:\n  cert_file: server.key\n  key_file: server.crt\n"));
    struct Case {
        std::string file;
        std::string sentence;
    };
    const Case cases[] = {
        {dir_->file("none.yml"), "zil: cannot read the web configuration file " + dir_->file("none.yml") + ".\n"},
        {dir_->file("unknown.yml"), "zil: " + dir_->file("unknown.yml") +
                                        " line 4: unknown key \"http_server_config\" (zil serve knows "
                                        "tls_server_config and basic_auth_users).\n"},
        {dir_->file("mismatch.yml"), "zil: " + dir_->file("mismatch.yml") + ": the key file " +
                                         dir_->file("other.key") + " does not belong to the certificate file " +
                                         crt + ".\n"},
        {dir_->file("swapped.yml"), "zil: " + dir_->file("swapped.yml") + ": cannot use the certificate file " +
                                        dir_->file("server.key") + ": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const CommandResult r = zil_test::run_command(
            {ZIL_TOOL_PATH, "serve", "--listen", "127.0.0.1:9642", "--web-config", c.file}, kWaitMs, netns_->name());
        ASSERT_FALSE(r.timed_out) << r.output;
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.output.rfind(c.sentence, 0), 0u) << r.output;
    }
}

// A real Prometheus scrapes /probe over HTTPS with the password, through the
// usual relabelling; its API reports the target up and the printer's series.
TEST_F(ServeWebTest, PrometheusScrapesOverHttpsWithBasicAuth) {
    const std::string config =
        "global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\n"
        "scrape_configs:\n"
        "  - job_name: printers\n"
        "    scheme: https\n"
        "    metrics_path: /probe\n"
        "    tls_config:\n      ca_file: " + dir_->file("ca.crt") + "\n"
        "    basic_auth:\n      username: " + kUser + "\n      password: '" + kPassword + "'\n"
        "    static_configs:\n      - targets: ['127.0.0.2']\n"
        "    relabel_configs:\n"
        "      - source_labels: [__address__]\n        target_label: __param_target\n"
        "      - source_labels: [__param_target]\n        target_label: instance\n"
        "      - target_label: __address__\n        replacement: 127.0.0.1:" + std::to_string(kPort) + "\n";
    zil_test::RunningPrometheus prometheus;
    std::string error;
    ASSERT_TRUE(prometheus.start(netns_->name(), dir_->path(), config, 9091, &error)) << error;
    std::string up, zil_up;
    const bool scraped = wait_for(
        [&] {
            up = prometheus.query("up{job=\"printers\",instance=\"127.0.0.2\"}");
            zil_up = prometheus.query("zil_up{job=\"printers\",instance=\"127.0.0.2\"}");
            return contains(up, "\"1\"]") && contains(zil_up, "\"1\"]");
        },
        60000);
    EXPECT_TRUE(scraped) << up << "\n" << zil_up << "\n" << prometheus.log_tail() << log();
    prometheus.stop();
}

}  // namespace
