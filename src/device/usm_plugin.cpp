/*
 * Holds the SNMP version and SNMPv3 parameters that later requests read through the getters.
 * Construction and every set() begin with reset(), which loads the defaults; set() then overwrites
 * only the fields for which the caller gave a usable value. The object is created by
 * zil_create_plugin_usm and ends with release().
 */
#include "device/usm_plugin.h"

#include <cstring>
#include <new>

#include "framework/status.h"
#include "zil_usm_defaults.h"

namespace {

// Lies outside the 0 to 2 that is_code accepts, so set() can never store it as a caller's version.
constexpr std::int32_t kNoVersion = -1;

// copy_field would silently cut a default that is too long. sizeof counts the NUL, so 63
// characters is the longest that passes.
static_assert(sizeof(kZilUsmDefaultUserName) <= 64);
static_assert(sizeof(kZilUsmDefaultAuthPassPhrase) <= 64);
static_assert(sizeof(kZilUsmDefaultPrivPassPhrase) <= 64);

bool is_code(std::int32_t value) { return value >= 0 && value <= 2; }

// Copies a caller's text field; a field without a NUL is cut to size - 1.
template <std::size_t N>
void copy_field(char (&dst)[N], const char* src) {
    // strnlen stops after N - 1 bytes, so a source without a NUL is not read beyond that.
    std::size_t n = strnlen(src, N - 1);
    // Clears the whole field, so no tail of a longer earlier text stays behind the new one.
    std::memset(dst, 0, N);
    std::memcpy(dst, src, n);
}

class CZilPluginUSM final : public IZilPluginUSM {
public:
    CZilPluginUSM() { reset(); }

    void set(std::int32_t version, const ZilUsmParameters* record) override {
        // Values from an earlier set() don't carry over: a field left empty or out of range gets
        // the default, not its previous content.
        reset();
        if (is_code(version)) m_version = version;
        static const ZilUsmParameters kNone{};
        // A null record acts like one with every field zero. Its texts are empty and keep the
        // defaults, but its codes of 0 are valid and replace the default level and protocols.
        if (record == nullptr) record = &kNone;
        if (record->user_name[0] != '\0') copy_field(m_user_name, record->user_name);
        if (is_code(record->security_level)) m_security_level = record->security_level;
        if (is_code(record->auth_protocol)) m_auth_protocol = record->auth_protocol;
        if (is_code(record->priv_protocol)) m_priv_protocol = record->priv_protocol;
        if (record->auth_pass_phrase[0] != '\0') copy_field(m_auth_pass_phrase, record->auth_pass_phrase);
        if (record->priv_pass_phrase[0] != '\0') copy_field(m_priv_pass_phrase, record->priv_pass_phrase);
        if (record->context_name[0] != '\0') copy_field(m_context_name, record->context_name);
    }

    void release() override { delete this; }
    std::int32_t get_version() const override { return m_version; }
    // The text getters return pointers into this object: set() rewrites the text behind them, and
    // release() ends their life.
    const char* get_user_name() const override { return m_user_name; }
    std::int32_t get_security_level() const override { return m_security_level; }
    std::int32_t get_auth_protocol() const override { return m_auth_protocol; }
    std::int32_t get_priv_protocol() const override { return m_priv_protocol; }
    const char* get_auth_pass_phrase() const override { return m_auth_pass_phrase; }
    const char* get_priv_pass_phrase() const override { return m_priv_pass_phrase; }
    const char* get_context_name() const override { return m_context_name; }

private:
    // Private, so code that holds the concrete type must go through release(). The writes use a
    // volatile pointer because plain stores just before the memory is freed could be optimised
    // away.
    ~CZilPluginUSM() override {
        // Pass phrases do not outlive the handle in freed memory.
        volatile char* p = m_auth_pass_phrase;
        for (std::size_t i = 0; i < sizeof(m_auth_pass_phrase); ++i) p[i] = 0;
        p = m_priv_pass_phrase;
        for (std::size_t i = 0; i < sizeof(m_priv_pass_phrase); ++i) p[i] = 0;
    }

    void reset() {
        m_version = kNoVersion;
        copy_field(m_user_name, kZilUsmDefaultUserName);
        m_security_level = kZilUsmDefaultSecurityLevel;
        m_auth_protocol = kZilUsmDefaultAuthProtocol;
        m_priv_protocol = kZilUsmDefaultPrivProtocol;
        copy_field(m_auth_pass_phrase, kZilUsmDefaultAuthPassPhrase);
        copy_field(m_priv_pass_phrase, kZilUsmDefaultPrivPassPhrase);
        std::memset(m_context_name, 0, sizeof(m_context_name));
    }

    std::int32_t m_version;
    char m_user_name[64];
    std::int32_t m_security_level;
    std::int32_t m_auth_protocol;
    std::int32_t m_priv_protocol;
    char m_auth_pass_phrase[64];
    char m_priv_pass_phrase[64];
    char m_context_name[512];
};

}  // namespace

IZilPluginUSM* zil_create_plugin_usm(std::int32_t* status) {
    // nothrow turns a failed allocation into null and kNoMemory instead of an exception.
    IZilPluginUSM* plugin = new (std::nothrow) CZilPluginUSM();
    luc::set_status(status, plugin != nullptr ? luc::kOk : luc::kNoMemory);
    return plugin;
}
