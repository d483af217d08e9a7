// Helpers of the SNMPv3 session tests: SNMPv3 targets for the test users, a
// shared snmpd with every test user, and a capture of the "snmp" log.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/log.h"
#include "snmp/session/session_test_util.h"
#include "snmp/session/v3_session.h"
#include "support/snmpd_agent.h"
#include "support/snmpv3_users.h"

namespace v3_test {

using namespace session_test;
using zil_test::V3User;

struct V3Spec {
    std::string host = "127.0.0.1";
    std::uint16_t port = 161;
    std::int32_t timeout_ms = 1000;
    std::int32_t retries = 1;
    std::string context;
};

inline Target v3_target(const V3User& user, const V3Spec& spec) {
    ILusV3Target* v3 = lus_create_v3_target();
    if (v3 == nullptr) return nullptr;
    Target target(v3->as_target());
    target->set_version(ILusSnmpTarget::VERSION_3);
    target->set_timeout(spec.timeout_ms);
    target->set_retries(spec.retries);
    target->set_max_message_size(1400);
    v3->set_security_name(user.name.c_str());
    v3->set_security_level(user.level);
    v3->set_auth_protocol(user.auth);
    v3->set_priv_protocol(user.priv);
    v3->set_auth_pass_phrase(user.auth_pass.c_str());
    v3->set_priv_pass_phrase(user.priv_pass.c_str());
    v3->set_context_name(spec.context.c_str());
    Address peer = address(spec.host, spec.port);
    target->set_address(peer.get());
    return target;
}

inline const V3User& user_named(const std::string& name) {
    for (const V3User& u : zil_test::v3_test_users()) {
        if (u.name == name) return u;
    }
    return zil_test::v3_test_users().front();
}

inline Session v3_session() { return Session(lus_create_v3_request_session()); }

// One snmpd with every test user, started on first use and kept for the
// test binary's life (its destructor stops it at exit).
inline zil_test::SnmpdAgent& shared_agent() {
    static zil_test::SnmpdAgent agent([] {
        zil_test::SnmpdAgent::Options o;
        o.extra_config = zil_test::snmpd_v3_config(zil_test::v3_test_users());
        return o;
    }());
    return agent;
}

inline std::string text_of_value(ILusValue* value) {
    if (value == nullptr) return "";
    Owned<ILusBuffer> text(value->to_text());
    return text != nullptr && text->length() > 0 ? std::string(text->data(), text->length()) : "";
}

// Collects the lines of the "snmp" log (every level) while alive.
class SnmpLogCapture {
public:
    SnmpLogCapture() {
        ILucLogSession* session = luc_snmp_log().session();
        output().reset(true);
        static bool attached = false;
        if (!attached) attached = session->add_output(&output()) == 0;
        m_saved = session->get_level();
        session->set_level(LOG_ALL);
        m_active = attached && session->get_level() == LOG_ALL;
    }
    ~SnmpLogCapture() {
        luc_snmp_log().session()->set_level(m_saved);
        output().reset(false);
    }
    SnmpLogCapture(const SnmpLogCapture&) = delete;
    SnmpLogCapture& operator=(const SnmpLogCapture&) = delete;
    bool active() const { return m_active; }
    std::vector<std::string> lines() { return output().snapshot(); }

private:
    class Output final : public ILucLogOutput {
    public:
        std::int32_t query_interface(LucIid, void** out) override {
            if (out != nullptr) *out = nullptr;
            return luc::kNoInterface;
        }
        std::int32_t query_interface_outer(LucIid iid, void** out) override { return query_interface(iid, out); }
        std::int32_t unsupported_entry() override { return luc::kNotSupported; }
        void release() override {}
        const char* get_type() override { return "test-capture"; }
        const char* get_name() override { return "v3-test-snmp-capture"; }
        std::int32_t write(const char* line) override {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_enabled && line != nullptr) m_lines.emplace_back(line);
            return 0;
        }
        void reset(bool enabled) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_lines.clear();
            m_enabled = enabled;
        }
        std::vector<std::string> snapshot() {
            std::lock_guard<std::mutex> guard(m_lock);
            return m_lines;
        }

    private:
        std::mutex m_lock;
        std::vector<std::string> m_lines;
        bool m_enabled = false;
    };
    static Output& output() {
        static Output instance;
        return instance;
    }
    std::int32_t m_saved = 0;
    bool m_active = false;
};

}  // namespace v3_test
