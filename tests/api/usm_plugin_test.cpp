// USM plug-in: shipped defaults, applying a caller's record, reset per set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "device/usm_plugin.h"
#include "zil_usm_defaults.h"

namespace {

// Checks which SNMPv3 settings the USM plug-in reports when new and after set is given a version
// and a caller's record. Each test gets its own plug-in and a zeroed record, and expect_state
// compares all the getters with one expected set. An empty text in the record leaves the default
// standing, whereas 0 in a number field is a value of its own and replaces it.
struct Expected {
    int32_t version;
    std::string user;
    int32_t level, auth, priv;
    std::string auth_phrase, priv_phrase, context;
};

void expect_state(const IZilPluginUSM& p, const Expected& e) {
    EXPECT_EQ(p.get_version(), e.version);
    EXPECT_EQ(p.get_user_name(), e.user);
    EXPECT_EQ(p.get_security_level(), e.level);
    EXPECT_EQ(p.get_auth_protocol(), e.auth);
    EXPECT_EQ(p.get_priv_protocol(), e.priv);
    EXPECT_EQ(p.get_auth_pass_phrase(), e.auth_phrase);
    EXPECT_EQ(p.get_priv_pass_phrase(), e.priv_phrase);
    EXPECT_EQ(p.get_context_name(), e.context);
}

class UsmPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_plugin = zil_create_plugin_usm(&m_status);
        ASSERT_NE(m_plugin, nullptr);
        std::memset(&m_record, 0, sizeof(m_record));
    }
    void TearDown() override { m_plugin->release(); }

    IZilPluginUSM* m_plugin = nullptr;
    // Starts at a value other than 0, so the check for 0 shows that the factory wrote the status.
    int32_t m_status = 99;
    ZilUsmParameters m_record;
    const std::string kUser = kZilUsmDefaultUserName;
    const std::string kAuth = kZilUsmDefaultAuthPassPhrase;
    const std::string kPriv = kZilUsmDefaultPrivPassPhrase;
};

TEST_F(UsmPluginTest, ShippedDefaults) {
    EXPECT_EQ(m_status, 0);
    // The build's defaults are the shipped ones unless a deployment changed them.
    EXPECT_EQ(kUser, "Kdrivers");
    EXPECT_EQ(kAuth.size(), 20u);
    EXPECT_EQ(kPriv.size(), 20u);
    expect_state(*m_plugin, {-1, kUser, 2, 1, 1, kAuth, kPriv, ""});
}

TEST_F(UsmPluginTest, RecordValuesReplaceDefaultsOnlyWhenUsable) {
    std::strcpy(m_record.user_name, "operator");
    m_record.security_level = 7;  // out of range: default kept
    m_plugin->set(2, &m_record);
    // Level 7 falls back to the default 2, but the zeroed protocol fields are in range and replace
    // the default 1 with 0.
    expect_state(*m_plugin, {2, "operator", 2, 0, 0, kAuth, kPriv, ""});

    std::strcpy(m_record.auth_pass_phrase, "authphrase1");
    std::strcpy(m_record.priv_pass_phrase, "privphrase1");
    std::strcpy(m_record.context_name, "ctx");
    m_record.security_level = 1;
    m_record.auth_protocol = 2;
    // Out of range, so the result is the default 1, not the 0 left by the previous set.
    m_record.priv_protocol = -1;
    m_plugin->set(1, &m_record);
    expect_state(*m_plugin, {1, "operator", 1, 2, 1, "authphrase1", "privphrase1", "ctx"});
}

TEST_F(UsmPluginTest, EverySetStartsAgainFromTheDefaults) {
    std::strcpy(m_record.user_name, "first");
    std::strcpy(m_record.context_name, "ctx");
    m_plugin->set(2, &m_record);

    ZilUsmParameters zero{};
    m_plugin->set(5, &zero);  // unknown version → none
    // Neither "first" nor "ctx" survives, because set does not build on the previous record.
    expect_state(*m_plugin, {-1, kUser, 0, 0, 0, kAuth, kPriv, ""});

    m_plugin->set(0, nullptr);  // null record = all-zero record
    expect_state(*m_plugin, {0, kUser, 0, 0, 0, kAuth, kPriv, ""});
}

TEST_F(UsmPluginTest, FieldsWithoutTerminatorAreCut) {
    // Fills the whole field, leaving no terminator to stop at. The plug-in must stop by size and
    // keep one byte for its own terminator: 63 characters for the name, 511 for the context.
    std::memset(m_record.user_name, 'u', sizeof(m_record.user_name));
    std::memset(m_record.auth_pass_phrase, 'a', sizeof(m_record.auth_pass_phrase));
    std::memset(m_record.context_name, 'c', sizeof(m_record.context_name));
    m_plugin->set(2, &m_record);
    EXPECT_EQ(std::string(m_plugin->get_user_name()), std::string(63, 'u'));
    EXPECT_EQ(std::string(m_plugin->get_auth_pass_phrase()), std::string(63, 'a'));
    EXPECT_EQ(std::string(m_plugin->get_context_name()), std::string(511, 'c'));
}

TEST_F(UsmPluginTest, TextPointersStayValidAcrossSets) {
    const char* user = m_plugin->get_user_name();
    std::strcpy(m_record.user_name, "second");
    m_plugin->set(2, &m_record);
    // set rewrites the text in place, so a pointer fetched earlier shows the new name; a caller
    // who needs the old one must copy it first.
    EXPECT_EQ(user, m_plugin->get_user_name());
    EXPECT_STREQ(user, "second");
}

}  // namespace
