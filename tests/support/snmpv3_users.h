#pragma once
// SNMPv3 users for the test agents, with the security codes of the library's
// SNMPv3 target (level 0 noAuthNoPriv, 1 authNoPriv, 2 authPriv;
// authentication 1 MD5, 2 SHA; privacy 1 DES, 2 AES).
//
//   SnmpdAgent::Options o;
//   for (auto& line : snmpd_v3_config(v3_test_users())) o.extra_config.push_back(line);
//   SnmpdAgent agent(o);   // answers SNMPv3 for every user below
//
// Pass phrases are at least 8 characters, as USM requires.

#include <cstring>
#include <string>
#include <vector>

#include "zil.h"

namespace zil_test {

struct V3User {
    std::string name;
    int level = 0;
    int auth = 0;
    int priv = 0;
    std::string auth_pass;
    std::string priv_pass;
};

// One user per combination the library offers.
inline const std::vector<V3User>& v3_test_users() {
    static const std::vector<V3User> users = {
        {"md5des", 2, 1, 1, "md5des-auth-pass", "md5des-priv-pass"},
        {"shaaes", 2, 2, 2, "shaaes-auth-pass", "shaaes-priv-pass"},
        {"md5aes", 2, 1, 2, "md5aes-auth-pass", "md5aes-priv-pass"},
        {"authsha", 1, 2, 0, "authsha-auth-pass", ""},
        {"authmd5", 1, 1, 0, "authmd5-auth-pass", ""},
        {"noauth", 0, 0, 0, "", ""},
    };
    return users;
}

// The user of that name; the first user when there is none.
inline const V3User& v3_test_user(const std::string& name) {
    for (const V3User& u : v3_test_users()) {
        if (u.name == name) return u;
    }
    return v3_test_users().front();
}

// The exported USM record of a test user.
inline ZilUsmParameters usm_of(const V3User& user, const char* context = "") {
    ZilUsmParameters usm{};
    std::strncpy(usm.user_name, user.name.c_str(), sizeof usm.user_name - 1);
    usm.security_level = user.level;
    usm.auth_protocol = user.auth;
    usm.priv_protocol = user.priv;
    std::strncpy(usm.auth_pass_phrase, user.auth_pass.c_str(), sizeof usm.auth_pass_phrase - 1);
    std::strncpy(usm.priv_pass_phrase, user.priv_pass.c_str(), sizeof usm.priv_pass_phrase - 1);
    std::strncpy(usm.context_name, context, sizeof usm.context_name - 1);
    return usm;
}

// createUser and access lines of snmpd.conf for `users`; `write` grants
// write access too (rwuser instead of rouser).
inline std::vector<std::string> snmpd_v3_config(const std::vector<V3User>& users, bool write = false) {
    std::vector<std::string> lines;
    for (const V3User& u : users) {
        std::string create = "createUser " + u.name;
        if (u.level >= 1) create += std::string(u.auth == 2 ? " SHA " : " MD5 ") + u.auth_pass;
        if (u.level >= 2) create += std::string(u.priv == 2 ? " AES " : " DES ") + u.priv_pass;
        lines.push_back(create);
        const char* level = u.level == 0 ? "noauth" : u.level == 1 ? "auth" : "priv";
        lines.push_back(std::string(write ? "rwuser " : "rouser ") + u.name + " " + level);
    }
    return lines;
}

// snmpsimd options serving one SNMPv3 user (snmpsim takes one user per run;
// the SNMPv3 context name selects the data file as the community does).
inline std::vector<std::string> snmpsim_v3_args(const V3User& u) {
    std::vector<std::string> args = {"--v3-user=" + u.name};
    if (u.level >= 1) {
        args.push_back("--v3-auth-key=" + u.auth_pass);
        args.push_back(std::string("--v3-auth-proto=") + (u.auth == 2 ? "SHA" : "MD5"));
    }
    if (u.level >= 2) {
        args.push_back("--v3-priv-key=" + u.priv_pass);
        args.push_back(std::string("--v3-priv-proto=") + (u.priv == 2 ? "AES" : "DES"));
    }
    return args;
}

}  // namespace zil_test
