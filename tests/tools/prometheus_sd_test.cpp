// The file_sd document of `zil discover --prometheus-sd` (grouping, order,
// labels Prometheus accepts, JSON escapes) and its replacement on disk
// (content, mode, no new file left behind, the old file kept on failure).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "json_output.h"
#include "prometheus_sd.h"
#include "support/temp_dir.h"

namespace {

using zil_tool::DiscoveredPrinter;
using zil_tool::prometheus_sd_document;
using zil_tool::replace_file;

constexpr char kModel[] = "Lumaset X5120";
constexpr char kOid[] = "1.3.6.1.4.1.297.1.11.93.1.38.4.1";

TEST(PrometheusSdDocument, ExactDocuments) {
    struct Case {
        const char* name;
        std::vector<DiscoveredPrinter> printers;
        std::string document;
    };
    const Case cases[] = {
        {"none found: a valid empty list", {}, "[]\n"},
        {"one printer",
         {{"10.1.2.20", kModel, kOid}},
         "[\n  {\n    \"targets\": [\n      \"10.1.2.20\"\n    ],\n    \"labels\": {\n      \"zil_model\": \"Lumaset "
         "X5120\",\n      \"zil_sys_object_id\": \"1.3.6.1.4.1.297.1.11.93.1.38.4.1\"\n    }\n  }\n]\n"},
        // Link-local IPv6 answers carry their interface; the target keeps it.
        {"no sysObjectID: no empty label",
         {{"fe80::203:2%eth0", kModel, ""}},
         "[\n  {\n    \"targets\": [\n      \"fe80::203:2%eth0\"\n    ],\n    \"labels\": {\n      \"zil_model\": "
         "\"Lumaset X5120\"\n    }\n  }\n]\n"},
        {"texts escaped for JSON",
         {{"10.1.2.20", "Say \"hi\" \\xFF", kOid}},
         "[\n  {\n    \"targets\": [\n      \"10.1.2.20\"\n    ],\n    \"labels\": {\n      \"zil_model\": \"Say "
         "\\\"hi\\\" \\\\xFF\",\n      \"zil_sys_object_id\": \"1.3.6.1.4.1.297.1.11.93.1.38.4.1\"\n    }\n  }\n]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(prometheus_sd_document(c.printers), c.document);
    }
}

// Printers with the same labels share one object; the order does not depend
// on the order discovery answered in, so the same fleet writes the same file.
TEST(PrometheusSdDocument, GroupsByLabelsInAStableOrder) {
    const std::string sub = std::string(kOid) + ".1";
    std::vector<DiscoveredPrinter> printers = {
        {"10.1.2.30", kModel, sub}, {"10.1.2.21", kModel, kOid}, {"10.1.2.3", kModel, kOid},
        {"10.1.2.20", kModel, kOid}, {"10.1.2.40", "", ""},
    };
    const std::string document = prometheus_sd_document(printers);
    std::reverse(printers.begin(), printers.end());
    EXPECT_EQ(prometheus_sd_document(printers), document);

    const zil_tool::Json parsed = zil_tool::Json::parse(document);
    ASSERT_TRUE(parsed.is_array());
    ASSERT_EQ(parsed.size(), 3u) << document;
    EXPECT_EQ(parsed[0]["targets"], zil_tool::Json({"10.1.2.40"}));
    EXPECT_TRUE(parsed[0]["labels"].empty());
    EXPECT_EQ(parsed[1]["targets"], zil_tool::Json({"10.1.2.20", "10.1.2.21", "10.1.2.3"}));
    EXPECT_EQ(parsed[1]["labels"]["zil_sys_object_id"], kOid);
    EXPECT_EQ(parsed[2]["targets"], zil_tool::Json({"10.1.2.30"}));
    EXPECT_EQ(parsed[2]["labels"]["zil_sys_object_id"], sub);
    // Prometheus refuses a file whose label names are not of this form.
    const std::regex label_name("[a-zA-Z_][a-zA-Z0-9_]*");
    for (const auto& group : parsed) {
        for (const auto& [name, value] : group["labels"].items()) {
            EXPECT_TRUE(std::regex_match(name, label_name)) << name;
            EXPECT_EQ(name.rfind("__", 0), std::string::npos) << name << ": reserved for Prometheus";
            EXPECT_TRUE(value.is_string());
        }
    }
}

// Files in a directory, so a test sees what the replacement left beside the file.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.ok()); }
    zil_test::TempDir dir_{"zil-sd-"};
};

TEST_F(ReplaceFileTest, NewAndReplacedFilesGetTheContentAndTheUsualMode) {
    const std::string path = dir_.file("printers.json");
    struct Case {
        mode_t umask;
        const char* content;
        mode_t mode;
    };
    const Case cases[] = {{022, "[]\n", 0644}, {027, "[\n  {}\n]\n", 0640}, {077, "", 0600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const mode_t saved = ::umask(c.umask);
        std::string reason;
        const bool ok = replace_file(path, c.content, &reason);
        ::umask(saved);
        ASSERT_TRUE(ok) << reason;
        EXPECT_EQ(zil_test::read_file(path), c.content);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"printers.json"});
    }
}

TEST_F(ReplaceFileTest, FailureLeavesTheOldFileAndNoNewOne) {
    // Root passes permission checks, so the failures are ones root meets too.
    ASSERT_TRUE(std::filesystem::create_directory(dir_.file("taken")));
    ASSERT_TRUE(zil_test::write_file(dir_.file("taken/old"), "old"));
    // A link is replaced neither by a file nor through to its target.
    std::filesystem::create_symlink("taken/old", dir_.file("link"));
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {dir_.file("missing/printers.json"),
         "cannot make a new file in " + dir_.file("missing") + ": No such file or directory"},
        {dir_.file("taken"), "it exists and is not a regular file"},
        {dir_.file("link"), "it exists and is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string reason;
        EXPECT_FALSE(replace_file(c.path, "[]\n", &reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(names_in(dir_.path()), (std::vector<std::string>{"link", "taken"}));
        EXPECT_TRUE(std::filesystem::is_symlink(dir_.file("link")));
        EXPECT_EQ(zil_test::read_file(dir_.file("taken/old")), "old");
    }
}

}  // namespace
