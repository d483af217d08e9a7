#pragma once
// PrinterNamespaceTest with a library handle: ZilInit inside the namespace
// before each test, ZilUnInit after it. For the programs that link the API.

#include <cstring>

#include "support/printer_namespace.h"
#include "support/snmpv3_users.h"
#include "zil.h"

namespace zil_test {

template <class Derived>
class PrinterApiTest : public PrinterNamespaceTest<Derived> {
protected:
    void SetUpInside() override { ASSERT_EQ(ZilInit(&handle_), 0); }
    void TearDownInside() override { ZilUnInit(handle_); }

    CZilHandle* handle_ = nullptr;
};

// The exported USM record of a test user.
inline ZilUsmParameters usm_of(const V3User& user, const char* context) {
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

}  // namespace zil_test
