// The exporter's module file: settings, defaults, pass phrase files read at
// load, and a sentence with the line number for each kind of mistake.
#include <gtest/gtest.h>

#include <string>

#include "serve_config.h"
#include "support/temp_dir.h"
#include "zil.h"

namespace {

using zil_tool::ServeConfig;
using zil_tool::SnmpModule;

// Gives each test a fresh directory with pass phrase files, and parses configuration text as if it
// lay there. Relative names such as auth are thus found in that directory, while the configuration
// itself need not exist on disk.
class ServeConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Asserted first, since the files below need the directory.
        ASSERT_TRUE(dir_.ok());
        ASSERT_TRUE(zil_test::write_file(dir_.file("auth"), "auctoritas\n"));
        // The phrase has 8 characters, the shortest length allowed. The CRLF and the second line
        // check that just the first line is taken, without its line end.
        ASSERT_TRUE(zil_test::write_file(dir_.file("priv"), "privatus\r\nsecond line\n"));
        // With 4 characters this one is below the minimum of 8.
        ASSERT_TRUE(zil_test::write_file(dir_.file("short"), "tiny\n"));
    }
    // The name zil.conf serves only as the label at the start of the sentences; the text is passed
    // in directly.
    bool parse(const std::string& text, ServeConfig* config, std::string* error) {
        return zil_tool::parse_serve_config(text, "zil.conf", dir_.path(), config, error);
    }
    zil_test::TempDir dir_{"zil-serve-config-"};
};

TEST_F(ServeConfigTest, ModulesAndTheirSettings) {
    // The public module has no settings, so it shows the defaults. Spaces around keys and values
    // are dropped, and # or ; starts a comment at the beginning of a line but not inside a value,
    // so "floor #2" stays whole. One pass phrase file is named relative to the directory, the
    // other by its full path.
    const std::string text =
        "# printers of the office\n"
        "[public]\n"
        "\n"
        "[old]\n"
        "  version = 2c  \n"
        "community = floor #2\n"
        "timeout = 500\n"
        "retries = 0\n"
        "; SNMPv3, pass phrases beside this file\n"
        "[secure]\n"
        "version=3\n"
        "user = simulator\n"
        "level = authPriv\n"
        "auth = md5\n"
        "priv = des\n"
        "auth_pass_file = auth\n"
        "priv_pass_file = " + dir_.file("priv") + "\n"
        "context = public\n";
    ServeConfig config;
    std::string error;
    ASSERT_TRUE(parse(text, &config, &error)) << error;
    ASSERT_EQ(config.modules.size(), 3u);
    // Modules keep the order of the file, which matters because an empty name selects the first.
    EXPECT_EQ(config.module_names(), "public, old, secure");

    const SnmpModule* m = config.find("public");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->version, ZIL_SNMP_V1);
    EXPECT_EQ(m->community, "");  // the library's default
    EXPECT_EQ(m->timeout_ms, 2000);
    EXPECT_EQ(m->retries, 1);
    // Compares pointers, so find() must return the very same module and not an equal one.
    EXPECT_EQ(config.find(""), m);  // the first module without module=

    m = config.find("old");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->version, ZIL_SNMP_V2C);
    EXPECT_EQ(m->community, "floor #2");
    EXPECT_EQ(m->timeout_ms, 500);
    EXPECT_EQ(m->retries, 0);

    m = config.find("secure");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->version, ZIL_SNMP_V3);
    EXPECT_EQ(m->user, "simulator");
    EXPECT_EQ(m->level, ZIL_USM_AUTH_PRIV);
    EXPECT_EQ(m->auth, ZIL_USM_AUTH_MD5);
    EXPECT_EQ(m->priv, ZIL_USM_PRIV_DES);
    EXPECT_EQ(m->auth_pass, "auctoritas");
    EXPECT_EQ(m->priv_pass, "privatus");  // the first line, without its line end
    EXPECT_EQ(m->context, "public");

    // Names are matched with their case, and an unknown name gives null instead of falling back to
    // the first module.
    EXPECT_EQ(config.find("Public"), nullptr);
    EXPECT_EQ(config.find("missing"), nullptr);
}

// The built-in configuration has one module, found both by its name and by the empty name. Its
// community is written out as public, whereas a module read from a file leaves an unset community
// empty.
TEST_F(ServeConfigTest, WithoutAFile) {
    const ServeConfig config = zil_tool::default_serve_config();
    ASSERT_EQ(config.modules.size(), 1u);
    const SnmpModule* m = config.find("");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m, config.find("default"));
    EXPECT_EQ(m->version, ZIL_SNMP_V1);
    EXPECT_EQ(m->community, "public");
}

TEST_F(ServeConfigTest, MistakesNameTheirLine) {
    struct Case {
        const char* name;
        std::string text;
        // Compared for equality, so a change of wording in the parser has to be repeated here.
        std::string error;  // the whole sentence
    };
    // Mistakes tied to one line give its number, counting blank lines and comments. A module that
    // lacks a file its level needs is named without a line, because no single line is wrong.
    // Several values lie just past a limit: time-out 0, retries -1, and a community of 256 bytes
    // where 255 are allowed.
    const Case cases[] = {
        {"empty file", "# nothing\n", "zil.conf: no module: add a [NAME] line and its settings"},
        {"setting first", "version = 1\n[a]\n", "zil.conf line 1: the setting version comes before any [MODULE] line"},
        {"no equals sign", "[a]\nversion 1\n", "zil.conf line 2: expected KEY = VALUE, a [MODULE] line or a comment"},
        {"unknown setting", "[a]\n\ncommunities = x\n",
         "zil.conf line 3: unknown setting communities: the settings are version, community, user, level, auth, "
         "priv, auth_pass_file, priv_pass_file, context, timeout and retries"},
        {"module line", "[a\n", "zil.conf line 1: a module line is [NAME]"},
        {"module name", "[a b]\n", "zil.conf line 1: a module name is 1 to 64 letters, digits, '_', '-' or '.'"},
        {"same module twice", "[a]\n[b]\n[a]\n", "zil.conf line 3: the module a is already defined on line 1"},
        {"same setting twice", "[a]\nretries = 1\nretries = 2\n",
         "zil.conf line 3: the setting retries is given twice in module a"},
        {"version", "[a]\nversion = 2\n", "zil.conf line 2: version must be 1, 2c or 3"},
        {"level", "[a]\nversion = 3\nlevel = high\n",
         "zil.conf line 3: level must be noAuthNoPriv, authNoPriv or authPriv"},
        {"auth", "[a]\nauth = sha256\n", "zil.conf line 2: auth must be md5, sha or none"},
        {"priv", "[a]\npriv = 3des\n", "zil.conf line 2: priv must be des, aes or none"},
        {"timeout", "[a]\ntimeout = 0\n", "zil.conf line 2: timeout must be a number of milliseconds from 1 to 600000"},
        {"retries", "[a]\nretries = -1\n", "zil.conf line 2: retries must be a number from 0 to 100"},
        {"community too long", "[a]\ncommunity = " + std::string(256, 'c') + "\n",
         "zil.conf line 2: the community must be at most 255 bytes"},
        {"v3 setting without v3", "[a]\ncommunity = x\n\nuser = bob\n",
         "zil.conf line 4: SNMPv3 settings need version = 3 in module a"},
        {"community with v3", "[a]\nversion = 3\ncommunity = x\n",
         "zil.conf line 3: a community is for versions 1 and 2c, not for module a"},
        {"level without its files", "[a]\nversion = 3\nlevel = authNoPriv\n",
         "zil.conf: module a: its level needs auth_pass_file"},
        {"privacy without its file", "[a]\nversion = 3\nlevel = priv\nauth_pass_file = auth\n",
         "zil.conf: module a: its level needs priv_pass_file"},
        {"empty file name", "[a]\nversion = 3\nauth_pass_file =\n", "zil.conf line 3: auth_pass_file needs a file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the default configuration, so that a refused text can be seen to have
        // changed nothing: the only module must still be called default afterwards.
        ServeConfig config = zil_tool::default_serve_config();
        std::string error;
        EXPECT_FALSE(parse(c.text, &config, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(config.module_names(), "default");  // untouched
    }
}

// Pass phrase files are opened while the configuration is parsed, so a missing or unusable one
// fails the load and not a later request.
TEST_F(ServeConfigTest, PassPhraseFilesAreReadAtLoadAndNeverShown) {
    ServeConfig config;
    std::string error;
    // A missing file is a load error that names the file.
    EXPECT_FALSE(parse("[a]\nversion = 3\nlevel = auth\nauth_pass_file = gone\n", &config, &error));
    // The file is given as gone, but the sentence shows the full path it was resolved to.
    EXPECT_NE(error.find("zil.conf: module a: cannot open the pass phrase file " + dir_.file("gone")),
              std::string::npos)
        << error;

    // A phrase of the wrong length is named by its file, never shown.
    error.clear();
    // The error string is reused, hence the clear() before this call.
    EXPECT_FALSE(parse("[a]\nversion = 3\nlevel = auth\nauth_pass_file = short\n", &config, &error));
    EXPECT_EQ(error, "zil.conf: module a: the authentication pass phrase in " + dir_.file("short") +
                         " must be 8 to 63 characters long");
    // States the rule by itself: even if the sentence above is reworded, the phrase must not
    // appear in it.
    EXPECT_EQ(error.find("tiny"), std::string::npos);

    // The whole file from disk; relative pass phrase paths start beside it.
    ASSERT_TRUE(zil_test::write_file(dir_.file("zil.conf"),
                                     "[v3]\nversion = 3\nlevel = auth\nauth_pass_file = auth\n"));
    // No directory is passed here, so the relative name auth is found only if the loader takes the
    // directory from the path of the configuration file.
    ASSERT_TRUE(zil_tool::load_serve_config(dir_.file("zil.conf"), &config, &error)) << error;
    ASSERT_NE(config.find("v3"), nullptr);
    EXPECT_EQ(config.find("v3")->auth_pass, "auctoritas");

    // An unreadable configuration file is an error of its own and does not fall back to the
    // default module.
    EXPECT_FALSE(zil_tool::load_serve_config(dir_.file("absent.conf"), &config, &error));
    EXPECT_EQ(error, "cannot read the configuration file " + dir_.file("absent.conf"));
}

}  // namespace
