// Helpers of the SNMPv3 session tests: SNMPv3 targets for the test users, a
// shared snmpd with every test user, and a capture of the "snmp" log.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/log.h"
#include "snmp/session/session_test_util.h"
#include "snmp/session/v3_session.h"
#include "support/log_capture.h"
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

inline Target v3_target(const V3User& user, const V3Spec& conf) {
    ILusV3Target* v3 = lus_create_v3_target();
    if (v3 == nullptr) return nullptr;
    Target target(v3->as_target());
    target->set_version(ILusSnmpTarget::VERSION_3);
    target->set_timeout(conf.timeout_ms);
    target->set_retries(conf.retries);
    target->set_max_message_size(1400);
    v3->set_security_name(user.name.c_str());
    v3->set_security_level(user.level);
    v3->set_auth_protocol(user.auth);
    v3->set_priv_protocol(user.priv);
    v3->set_auth_pass_phrase(user.auth_pass.c_str());
    v3->set_priv_pass_phrase(user.priv_pass.c_str());
    v3->set_context_name(conf.context.c_str());
    Address peer = address(conf.host, conf.port);
    target->set_address(peer.get());
    return target;
}

inline const V3User& user_named(const std::string& name) { return zil_test::v3_test_user(name); }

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

// An snmpd with every test user and the engine ID `engine`, on `port` (0: a
// free one); restarting it on the same port with another ID is how an agent
// with a new engine is played.
inline std::unique_ptr<zil_test::SnmpdAgent> snmpd_with_engine(const char* engine, std::uint16_t port) {
    zil_test::SnmpdAgent::Options o;
    o.port = port;
    o.extra_config = zil_test::snmpd_v3_config(zil_test::v3_test_users());
    o.extra_config.push_back(std::string("engineID ") + engine);
    return std::make_unique<zil_test::SnmpdAgent>(o);
}

inline std::string text_of_value(ILusValue* value) {
    if (value == nullptr) return "";
    Owned<ILusBuffer> text(value->to_text());
    return text != nullptr && text->length() > 0 ? std::string(text->data(), text->length()) : "";
}

// Collects the lines of the "snmp" log (every level) while alive.
class SnmpLogCapture : public zil_test::LogCapture {
public:
    SnmpLogCapture() : LogCapture(luc_snmp_log().session()) {}
};

}  // namespace v3_test
